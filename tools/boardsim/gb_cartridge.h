// Game Boy cartridges as the board's GB bus sees them: ROM at 0x0000-0x7FFF, external RAM at
// 0xA000-0xBFFF, and mapper registers that take writes to the ROM area. One class per mapper;
// further mappers derive from GbCartridge (or a sibling) in files of their own and add a row to
// the kind table in gb_cartridge.cpp.
#pragma once

#include "flash_chip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GbCartridge {
public:
    GbCartridge(std::vector<uint8_t> rom, size_t ramSize);
    virtual ~GbCartridge() = default;

    // One bus cycle. Addresses where the cartridge does not answer read 0xFF (pull-ups).
    uint8_t read(uint16_t address);
    void write(uint16_t address, uint8_t value);
    // Power-on state of the mapper registers.
    virtual void reset();

    std::vector<uint8_t> &ram() { return ram_; }
    // The ROM bytes as stored (for a flash cartridge: the chip's array).
    virtual std::vector<uint8_t> &rom() { return rom_; }

protected:
    // ROM area address (0x0000-0x7FFF) to offset in the ROM, with the current banking; by default
    // bank 0 below 0x4000 and `romBank_` above.
    virtual uint32_t romOffset(uint16_t address) const;
    virtual uint8_t readRom(uint32_t offset);
    // A write to the ROM area: the mapper's registers; the ROM chip sees it too.
    virtual void writeRomArea(uint16_t address, uint8_t value);
    // RAM area (0xA000-0xBFFF); the default is plain RAM behind `ramEnabled_` in `ramBank_`.
    virtual uint8_t readRam(uint16_t address);
    virtual void writeRam(uint16_t address, uint8_t value);
    // Offset in `ram_` of a RAM-area address, or -1 when nothing answers there.
    virtual long ramOffset(uint16_t address) const;

    static bool enables_ram(uint8_t value) { return (value & 0x0F) == 0x0A; }
    virtual uint32_t romSize() const { return uint32_t(rom_.size()); }
    uint32_t romBanks() const { return std::max<uint32_t>(1, romSize() / 0x4000); }

    std::vector<uint8_t> rom_;
    std::vector<uint8_t> ram_;
    bool ramEnabled_ = false;
    uint32_t ramBank_ = 0;
    uint32_t romBank_ = 1;
};

// 32 KiB of ROM and no mapper; RAM, where fitted, is always enabled.
class RomOnlyCartridge : public GbCartridge {
public:
    RomOnlyCartridge(std::vector<uint8_t> rom, size_t ramSize);
    void reset() override;
};

class Mbc1Cartridge : public GbCartridge {
public:
    using GbCartridge::GbCartridge;
    void reset() override;

protected:
    uint32_t romOffset(uint16_t address) const override;
    void writeRomArea(uint16_t address, uint8_t value) override;
    long ramOffset(uint16_t address) const override;

private:
    uint8_t low5_ = 1, high2_ = 0;
    bool advancedMode_ = false;
};

// 512 half-bytes of RAM inside the mapper, echoed over the whole RAM area.
class Mbc2Cartridge : public GbCartridge {
public:
    Mbc2Cartridge(std::vector<uint8_t> rom, size_t ramSize = 0); // the RAM is the mapper's own

protected:
    void writeRomArea(uint16_t address, uint8_t value) override;
    uint8_t readRam(uint16_t address) override;
    void writeRam(uint16_t address, uint8_t value) override;
    long ramOffset(uint16_t address) const override;
};

// Up to 2 MiB ROM, 32 KiB RAM and the real-time clock registers (0x08-0x0C), latched by writing
// 0 then 1 to 0x6000-0x7FFF. The clock stands still unless written, so dumps are repeatable.
class Mbc3Cartridge : public GbCartridge {
public:
    using GbCartridge::GbCartridge;
    void reset() override;
    uint8_t *rtc() { return rtc_; } // seconds, minutes, hours, day low, day high

protected:
    void writeRomArea(uint16_t address, uint8_t value) override;
    uint8_t readRam(uint16_t address) override;
    void writeRam(uint16_t address, uint8_t value) override;

private:
    uint8_t select_ = 0; // RAM bank 0-3 or clock register 0x08-0x0C
    uint8_t latchWrite_ = 0xFF;
    uint8_t rtc_[5] = {};
    uint8_t latched_[5] = {};
};

// Up to 8 MiB ROM (9-bit bank, bank 0 selectable at 0x4000) and 128 KiB RAM.
class Mbc5Cartridge : public GbCartridge {
public:
    using GbCartridge::GbCartridge;

protected:
    void writeRomArea(uint16_t address, uint8_t value) override;
};

// A rewritable cartridge: MBC5 banking over a flash chip (x8/x16 in byte mode) whose write enable
// follows the bus, so every write to the ROM area is also a command cycle for the chip. The chip
// takes unlock cycles at 0xAAA/0x555 or 0x555/0x2AA, answers a CFI query (0x98 at 0xAA or 0x55)
// with its size code, erases in 64 KiB sectors or whole, and programs by 0xA0.
class GbFlashCartridge : public Mbc5Cartridge {
public:
    // `contents`: the chip's array at start; its size (a power of two) is the chip's size.
    GbFlashCartridge(std::vector<uint8_t> contents, size_t ramSize, SimClock clock = real_clock());
    void reset() override;
    std::vector<uint8_t> &rom() override { return chip_.array(); }
    FlashChip &chip() { return chip_; }

protected:
    uint32_t romSize() const override { return chip_.size(); }
    uint8_t readRom(uint32_t offset) override;
    void writeRomArea(uint16_t address, uint8_t value) override;

private:
    FlashChip chip_;
};

// Makes a cartridge by kind: "rom", "mbc1", "mbc2", "mbc3", "mbc5", "flash", "mbc7", "tama5", "huc1".
// Null for an unknown kind, an empty ROM or a flash image whose size is not a power of two of at
// least 64 KiB.
std::unique_ptr<GbCartridge> make_gb_cartridge(const std::string &kind, std::vector<uint8_t> rom, size_t ramSize);
