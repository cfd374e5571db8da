// Game Boy Advance cartridges as the board's GBA bus sees them: up to 32 MiB of ROM, and one save
// chip: battery SRAM or a flash chip on the save bus (0x0E000000), or a serial EEPROM reached in
// 8-byte blocks through the top of the ROM area.
#pragma once

#include "flash_chip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class GbaSaveKind { None, Sram, Flash64K, Flash128K, Eeprom512, Eeprom8K };

// "none", "sram", "flash64k", "flash128k", "eeprom512", "eeprom8k".
std::optional<GbaSaveKind> gba_save_kind_from_name(const std::string &name);

class GbaCartridge {
public:
    static constexpr uint32_t kRomSpace = 0x2000000; // 32 MiB
    static constexpr uint32_t kSramSize = 0x8000;
    static constexpr size_t kEepromBlock = 8;

    GbaCartridge(std::vector<uint8_t> rom, GbaSaveKind save, SimClock clock = real_clock());

    // ROM byte at an offset in the cartridge's 32 MiB space; past the ROM's end the bus keeps the
    // low 16 bits of the last halfword address, as a real cartridge leaves it.
    uint8_t romByte(uint32_t address) const;
    void readRom(uint64_t address, uint8_t *buffer, size_t length) const;

    // One cycle on the save bus (16-bit address). SRAM answers with its bytes (32 KiB, mirrored);
    // a flash chip takes the cycles as commands; an EEPROM cartridge has nothing there (0xFF).
    uint8_t saveRead(uint16_t address);
    void saveWrite(uint16_t address, uint8_t value);

    // One 8-byte EEPROM block, addressed with `addressBits` bits as the host sends them (6 for the
    // 512-byte chip, 14 for the 8 KiB one). A chip addressed with the other width, or a cartridge
    // without an EEPROM, does not answer: false, nothing moved.
    bool eepromRead(unsigned addressBits, uint32_t block, uint8_t *out);
    bool eepromWrite(unsigned addressBits, uint32_t block, const uint8_t *in);

    GbaSaveKind saveKind() const { return saveKind_; }
    std::vector<uint8_t> &rom() { return rom_; }
    // The save chip's bytes: SRAM, the flash array or the EEPROM; empty without a save chip.
    std::vector<uint8_t> &save();
    FlashChip *flash() { return flash_.get(); }

private:
    unsigned eepromAddressBits() const;

    std::vector<uint8_t> rom_;
    GbaSaveKind saveKind_;
    std::vector<uint8_t> bytes_; // SRAM or EEPROM
    std::unique_ptr<FlashChip> flash_;
};
