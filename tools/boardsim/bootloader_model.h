// The board's bootloader and its flash: reboots between the application and the bootloader (the
// label changing with them), the update-init command, page checksums, page erase and flash writes,
// over command files and over HID reports. The application area is held here so that a test can
// compare it with the image after an update.
//
// A bootloader shows itself either as a drive (its label in the information block) or as the HID
// device (its label in the HID_GET_LABEL reply; the drive is gone meanwhile). Written data arrives
// XORed with the board id (byte i of the image with id byte i mod 8); the bootloader removes that
// XOR and programs the rest as it is. Programming only clears bits of a PCB02 flash (erased: 0xFF,
// 1 KiB pages) and only sets bits of an L072 flash (erased: 0x00, 128-byte pages), as real flash
// does. Leaving the bootloader starts the application only when the flash holds a whole one.
#pragma once

#include "board_model.h"
#include "fake_hid_board.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class SimBoard;

class BootloaderModel {
public:
    enum class Chip { Pcb02, L072 };
    enum class Link { Hid, MassStorage };

    struct Event {
        enum Kind { RebootToBootloader, RebootToApplication, UpdateInit, Erase, Write, Checksum };
        Kind kind;
        uint32_t address; // 0 for reboots and update init
        uint32_t length;  // Write: contiguous pieces are merged into one event
    };

    // Registers its command and report handlers. A PCB02 flash, erased, behind a bootloader that
    // shows itself as a drive labelled "BOOT_QRD_V2_400"; the board starts in its application.
    BootloaderModel(BoardModel &board, FakeHidBoard &hid);

    void setBootloader(Link link, const std::string &label);
    // Sets the flash kind; the application area starts erased.
    void setChip(Chip chip);

    // As after a reboot request: for boards that start in their bootloader.
    void enterBootloader();
    bool inBootloader() const;

    std::vector<uint8_t> applicationArea() const;
    // Bytes from the start of the application area; what lies beyond the area is dropped.
    void setApplicationArea(const std::vector<uint8_t> &bytes);
    // Writes to the 1 KiB page that holds `address` are lost, as on a worn-out page.
    void setStuckPage(uint32_t address);

    std::vector<Event> events() const;
    void clearEvents();

private:
    void reboot(bool intoBootloader);
    void leaveBootloader();
    void handleBlock(const uint8_t *block);
    bool handleReport(const uint8_t *report, uint8_t *reply);
    void erase(uint32_t address);
    void write(uint32_t address, const uint8_t *data, size_t length);
    // The 1 KiB at `address`, or nothing when they don't lie inside the application area.
    const uint8_t *page(uint32_t address) const;
    bool applicationIsValid() const;
    uint8_t erasedValue() const { return chip_ == Chip::Pcb02 ? 0xFF : 0x00; }

    BoardModel &board_;
    FakeHidBoard &hid_;
    Chip chip_ = Chip::Pcb02;
    Link link_ = Link::MassStorage;
    std::string bootLabel_ = "BOOT_QRD_V2_400";
    std::vector<uint8_t> applicationInfo_; // the information block that the application showed
    std::vector<uint8_t> flash_;
    std::set<size_t> stuckPages_;
    bool inBootloader_ = false;
    int pendingReboot_ = -1; // target of a SYS_REBOOT waiting for its SYS_REBOOT_FF
    std::vector<Event> events_;
};

// Adds the bootloader to the simulated board, with its settings and control commands.
void install_bootloader(SimBoard &board);
