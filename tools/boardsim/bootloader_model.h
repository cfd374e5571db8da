// The board's bootloader and its flash: reboots between the application and the bootloader (the
// label changing with it), the update-init command, page checksums, page erase and flash writes,
// over command files and over HID reports. The application area is held here so that a test can
// compare it with the image after an update.
//
// Written data arrives XORed with the board id (byte i of the image with id byte i mod 8); the
// bootloader removes that XOR and programs the rest as it is. Programming only clears bits of a
// PCB02 flash (erased: 0xFF) and only sets bits of an L072 flash (erased: 0x00), as real flash does.
#pragma once

#include "board_model.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class BootloaderModel {
public:
    enum class Chip { Pcb02, L072 };
    enum class Link { Hid, MassStorage }; // how the bootloader presents itself to the computer

    struct Event {
        enum Kind { RebootToBootloader, RebootToApplication, UpdateInit, Erase, Write, Checksum };
        Kind kind;
        uint32_t address; // Write: first address of the piece; 0 for reboots and update init
        uint32_t length;  // Write: bytes of the piece
        bool operator==(const Event &other) const
        {
            return kind == other.kind && address == other.address && length == other.length;
        }
    };

    static constexpr uint32_t kAppBase = 0x08004000;
    static constexpr size_t kPageSize = 1024;
    static constexpr size_t kReportSize = 64;

    // Registers the bootloader's command handlers on `board`, which keeps showing the application
    // (its label and information block as they are now) until a reboot into the bootloader.
    BootloaderModel(BoardModel &board, Chip chip, Link link, std::string bootLabel);

    // As after a reboot request: for boards that start in their bootloader.
    void enterBootloader();
    bool inBootloader() const;
    // The HID device exists only while an HID bootloader runs.
    bool hidPresent() const;
    // One HID report without report id. Returns true and fills `reply` when the board answers.
    bool handleReport(const uint8_t *report, uint8_t *reply);

    std::vector<uint8_t> applicationArea() const;
    void setApplicationArea(const std::vector<uint8_t> &bytes, size_t offset = 0);
    // Writes to the page that holds `address` are lost, as on a worn-out page.
    void setStuckPage(uint32_t address);

    std::vector<Event> events() const;
    void clearEvents();

private:
    void reboot(bool intoBootloader);
    void handleBlock(const uint8_t *block);
    bool flashCommandsReachable(Link via) const;
    void erase(uint32_t address);
    void write(uint32_t address, const uint8_t *data, size_t length);
    // The page's bytes, or nothing when the page lies outside the application area.
    const uint8_t *page(uint32_t address) const;
    bool applicationIsValid() const;

    BoardModel &board_;
    const Chip chip_;
    const Link link_;
    const std::string bootLabel_;
    std::vector<uint8_t> applicationInfo_; // the information block that the application shows
    std::vector<uint8_t> flash_;
    std::set<size_t> stuckPages_;
    bool inBootloader_ = false;
    int pendingReboot_ = -1; // target of a SYS_REBOOT waiting for its confirmation block
    std::vector<Event> events_;
};
