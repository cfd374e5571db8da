// The board's cartridge slot and the firmware side of the GB (class 0x02) and GBA (class 0x03)
// command sets: mode switching (SYS_MODE_GB, SYS_MODE_GBA), what "DUMP.ROM" shows in each mode,
// and every command carried out on the inserted cartridge's bus the way the board does it.
#pragma once

#include "board_model.h"
#include "gb_cartridge.h"
#include "gba_cartridge.h"

#include <chrono>
#include <memory>
#include <optional>

class SimBoard;

class CartridgeSlot {
public:
    enum class Mode { None, Gb, Gba };

    // Registers the command handlers on `board`, which must not outlive the slot's use.
    explicit CartridgeSlot(BoardModel &board);

    // One cartridge at a time; inserting one takes out the other kind.
    void insertGb(std::unique_ptr<GbCartridge> cartridge);
    void insertGba(std::unique_ptr<GbaCartridge> cartridge);
    void eject();
    GbCartridge *gb() { return gbInserted_ ? gb_.get() : nullptr; }
    GbaCartridge *gba() { return gbaInserted_ ? gba_.get() : nullptr; }

    Mode mode() const { return mode_; }
    // GBA ROM reads of firmware 310 on: "DUMP.ROM" at the bus address (the default). Older
    // firmware: from offset 0 after a GBA_CMD_ROM_READ_SETUP, which newer firmware ignores.
    void setGbaDirectRomReads(bool direct) { gbaDirect_ = direct; }
    // Chip erase time of the flash chips, of the cartridge inserted now and of later ones.
    void setFlashEraseTime(std::chrono::milliseconds time);

private:
    void onGbCommand(const uint8_t *block);
    void onGbaCommand(const uint8_t *block);
    void gbRomWrite(const uint8_t *block);
    void gbaSaveRead(const uint8_t *block);
    void gbaSaveWrite(const uint8_t *block);
    void gbaEepromRead(const uint8_t *block, unsigned addressBits);
    void gbaEepromWrite(const uint8_t *block, unsigned addressBits, unsigned addressBytes);
    void gbaFlashCommand(uint8_t command);
    void gbaFlashBank(uint32_t bank);
    void applyEraseTime();

    BoardModel &board_;
    Mode mode_ = Mode::None;
    // An empty slot answers like a cartridge with nothing on the bus.
    std::unique_ptr<GbCartridge> gb_;
    std::unique_ptr<GbaCartridge> gba_;
    bool gbInserted_ = false;
    bool gbaInserted_ = false;
    bool gbaDirect_ = true;
    uint32_t gbaReadBase_ = 0;
    std::optional<std::chrono::milliseconds> eraseTime_;
};

// Puts a cartridge slot on `board` with the settings that choose its cartridge (cartridge_settings.cpp).
void install_cartridge_slot(SimBoard &board);
