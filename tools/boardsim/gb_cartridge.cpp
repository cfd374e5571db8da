/*
 * Routes each GB bus cycle by address to virtual hooks that every mapper can override: below
 * 0x8000 to ROM reads and register writes, 0xA000-0xBFFF to RAM. Mappers keep their banking in the
 * shared romBank_, ramBank_ and ramEnabled_ or in fields of their own, and turn it into offsets
 * through romOffset and ramOffset; a ramOffset of -1 makes the default RAM access read 0xFF and
 * drop writes. The flash cartridge puts a FlashChip under MBC5 banking, and make_gb_cartridge
 * picks a class by name.
 */
#include "gb_cartridge.h"

#include "gb_huc1_cartridge.h"
#include "gb_mbc7_cartridge.h"
#include "gb_tama5_cartridge.h"

namespace {

// A 16 KiB ROM bank; kRomBank - 1 doubles as the mask for the offset inside a bank.
constexpr uint32_t kRomBank = 0x4000;
constexpr uint32_t kRamBank = 0x2000;
constexpr uint16_t kRamStart = 0xA000;
constexpr uint16_t kRamEnd = 0xC000;

// Example: bank 3 at 0x4123 gives 3 * 0x4000 + 0x123 = 0xC123, since the address's own bank bit is
// masked off.
uint32_t banked(uint32_t bank, uint16_t address)
{
    return bank * kRomBank + (address & (kRomBank - 1));
}

bool power_of_two(size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

// ---- GbCartridge ----

GbCartridge::GbCartridge(std::vector<uint8_t> rom, size_t ramSize) : rom_(std::move(rom)), ram_(ramSize, 0xFF) {}

uint8_t GbCartridge::read(uint16_t address)
{
    if (address < 0x8000)
        return readRom(romOffset(address));
    if (address >= kRamStart && address < kRamEnd)
        return readRam(address);
    return 0xFF;
}

void GbCartridge::write(uint16_t address, uint8_t value)
{
    if (address < 0x8000)
        writeRomArea(address, value);
    else if (address >= kRamStart && address < kRamEnd)
        writeRam(address, value);
}

void GbCartridge::reset()
{
    ramEnabled_ = false;
    ramBank_ = 0;
    romBank_ = 1;
}

uint32_t GbCartridge::romOffset(uint16_t address) const
{
    // Banks wrap at the bank count: bank 5 on a 64 KiB ROM (4 banks) reads bank 1.
    return address < kRomBank ? address : banked(romBank_ % romBanks(), address);
}

uint8_t GbCartridge::readRom(uint32_t offset)
{
    return rom_.empty() ? 0xFF : rom_[offset % rom_.size()];
}

void GbCartridge::writeRomArea(uint16_t, uint8_t) {}

long GbCartridge::ramOffset(uint16_t address) const
{
    if (!ramEnabled_ || ram_.empty())
        return -1;
    // Example: bank 2 at 0xA010 gives 0x4010 in 32 KiB of RAM, and wraps to 0x10 in 8 KiB.
    return long((ramBank_ * kRamBank + (address - kRamStart)) % ram_.size());
}

uint8_t GbCartridge::readRam(uint16_t address)
{
    const long offset = ramOffset(address);
    return offset < 0 ? 0xFF : ram_[size_t(offset)];
}

void GbCartridge::writeRam(uint16_t address, uint8_t value)
{
    const long offset = ramOffset(address);
    if (offset >= 0)
        ram_[size_t(offset)] = value;
}

// ---- ROM only ----

RomOnlyCartridge::RomOnlyCartridge(std::vector<uint8_t> rom, size_t ramSize) : GbCartridge(std::move(rom), ramSize)
{
    // With no enable register, RAM is on from the start, and reset() turns it back on after the
    // base class clears it.
    ramEnabled_ = true;
}

void RomOnlyCartridge::reset()
{
    GbCartridge::reset();
    ramEnabled_ = true;
}

// ---- MBC1 ----

void Mbc1Cartridge::reset()
{
    GbCartridge::reset();
    low5_ = 1;
    high2_ = 0;
    advancedMode_ = false;
}

uint32_t Mbc1Cartridge::romOffset(uint16_t address) const
{
    // The high bits are bank bits 5-6. Above 0x4000 the low five join them; below, they count only
    // in advanced mode. Example: high2_ 1, low5_ 2 maps bank 0x22 high, and 0x20 (advanced) or 0
    // low.
    uint32_t bank = uint32_t(high2_) << 5;
    if (address >= kRomBank)
        bank |= low5_;
    else if (!advancedMode_)
        bank = 0;
    return banked(bank % romBanks(), address);
}

void Mbc1Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    switch (address >> 13) {
    case 0: ramEnabled_ = enables_ram(value); break;
    // A zero in the low five bits becomes 1, so writing 0x20 sets low5_ to 1.
    case 1: low5_ = (value & 0x1F) == 0 ? 1 : value & 0x1F; break;
    case 2: high2_ = value & 0x03; break;
    default: advancedMode_ = value & 1; break;
    }
}

long Mbc1Cartridge::ramOffset(uint16_t address) const
{
    if (!ramEnabled_ || ram_.empty())
        return -1;
    const uint32_t bank = advancedMode_ ? high2_ : 0;
    return long((bank * kRamBank + (address - kRamStart)) % ram_.size());
}

// ---- MBC2 ----

Mbc2Cartridge::Mbc2Cartridge(std::vector<uint8_t> rom, size_t) : GbCartridge(std::move(rom), 512) {}

// Address bit 8 tells the two registers apart; the upper half of the ROM area takes nothing.
void Mbc2Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    if (address >= kRomBank)
        return;
    if (address & 0x100)
        romBank_ = (value & 0x0F) == 0 ? 1 : value & 0x0F;
    else
        ramEnabled_ = enables_ram(value);
}

long Mbc2Cartridge::ramOffset(uint16_t address) const
{
    // ramBank_ and ram_'s size play no part: nine address bits pick the cell, so 0xA200 is the
    // same cell as 0xA000.
    return ramEnabled_ ? long((address - kRamStart) & 0x1FF) : -1;
}

// Only the low four data lines are wired to the mapper's RAM; the high ones float to 1.
uint8_t Mbc2Cartridge::readRam(uint16_t address)
{
    const long offset = ramOffset(address);
    return offset < 0 ? 0xFF : uint8_t(0xF0 | ram_[size_t(offset)]);
}

void Mbc2Cartridge::writeRam(uint16_t address, uint8_t value)
{
    const long offset = ramOffset(address);
    if (offset >= 0)
        ram_[size_t(offset)] = value & 0x0F;
}

// ---- MBC3 ----

void Mbc3Cartridge::reset()
{
    GbCartridge::reset();
    select_ = 0;
    // 0xFF rather than 0, so a first write of 1 after reset does not latch.
    latchWrite_ = 0xFF;
}

void Mbc3Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    switch (address >> 13) {
    case 0: ramEnabled_ = enables_ram(value); break;
    case 1: romBank_ = (value & 0x7F) == 0 ? 1 : value & 0x7F; break;
    case 2:
        select_ = value;
        if (value < 4)
            ramBank_ = value;
        break;
    default:
        // The clock is copied only on a 1 directly after a 0; reads serve latched_ while writes go
        // to rtc_, so a written time shows only after the next latch.
        if (latchWrite_ == 0 && value == 1)
            std::copy(std::begin(rtc_), std::end(rtc_), latched_);
        latchWrite_ = value;
        break;
    }
}

uint8_t Mbc3Cartridge::readRam(uint16_t address)
{
    if (ramEnabled_ && select_ >= 0x08 && select_ <= 0x0C)
        return latched_[select_ - 0x08];
    return select_ < 4 ? GbCartridge::readRam(address) : 0xFF;
}

void Mbc3Cartridge::writeRam(uint16_t address, uint8_t value)
{
    if (ramEnabled_ && select_ >= 0x08 && select_ <= 0x0C)
        rtc_[select_ - 0x08] = value;
    else if (select_ < 4)
        GbCartridge::writeRam(address, value);
}

// ---- MBC5 ----

void Mbc5Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    // Address bits 12-15 pick the register. The low eight bank bits and the ninth are set
    // separately, and zero is not raised to 1. Example: 0x05 to 0x2000, then 0x01 to 0x3000, gives
    // bank 0x105.
    switch (address >> 12) {
    case 0:
    case 1: ramEnabled_ = enables_ram(value); break;
    case 2: romBank_ = (romBank_ & 0x100) | value; break;
    case 3: romBank_ = (romBank_ & 0xFF) | (value & 1u) << 8; break;
    case 4:
    case 5: ramBank_ = value & 0x0F; break;
    default: break;
    }
}

// ---- GB flash cartridge ----

namespace {

FlashChip::Config gb_flash_config(size_t size)
{
    FlashChip::Config config;
    config.size = uint32_t(size);
    config.commandMask = 0xFFF;
    config.unlocks = {{0xAAA, 0x555}, {0x555, 0x2AA}};
    config.cfiAddresses = {0xAA, 0x55};
    config.sectorSize = 0x10000;
    return config;
}

} // namespace

// The base gets no ROM: romSize and readRom are overridden to use the chip instead.
GbFlashCartridge::GbFlashCartridge(std::vector<uint8_t> contents, size_t ramSize, SimClock clock)
    : Mbc5Cartridge({}, ramSize), chip_(gb_flash_config(contents.size()), std::move(clock))
{
    // Replaces the chip's array with the image, the same size the Config was built from.
    chip_.array() = std::move(contents);
}

void GbFlashCartridge::reset()
{
    Mbc5Cartridge::reset();
    chip_.resetCommandState();
}

uint8_t GbFlashCartridge::readRom(uint32_t offset)
{
    return chip_.read(offset);
}

// The chip sees the address with the bank latched before this write changes it.
void GbFlashCartridge::writeRomArea(uint16_t address, uint8_t value)
{
    // Example: with bank 2 latched, a write to 0x4AAA reaches the chip at 0x8AAA.
    chip_.write(romOffset(address), value);
    Mbc5Cartridge::writeRomArea(address, value);
}

// ---- kinds ----

namespace {

template <typename Cartridge>
std::unique_ptr<GbCartridge> make_plain(std::vector<uint8_t> rom, size_t ramSize)
{
    return std::make_unique<Cartridge>(std::move(rom), ramSize);
}

std::unique_ptr<GbCartridge> make_flash(std::vector<uint8_t> contents, size_t ramSize)
{
    // Example: 0x30000 bytes is refused as not a power of two, and 0x8000 as under 64 KiB.
    if (!power_of_two(contents.size()) || contents.size() < 0x10000)
        return nullptr;
    return std::make_unique<GbFlashCartridge>(std::move(contents), ramSize);
}

} // namespace

std::unique_ptr<GbCartridge> make_gb_cartridge(const std::string &kind, std::vector<uint8_t> rom, size_t ramSize)
{
    struct Kind {
        const char *name;
        std::unique_ptr<GbCartridge> (*make)(std::vector<uint8_t>, size_t);
    };
    static const Kind kKinds[] = {
        {"rom", make_plain<RomOnlyCartridge>}, {"mbc1", make_plain<Mbc1Cartridge>},
        {"mbc2", make_plain<Mbc2Cartridge>},   {"mbc3", make_plain<Mbc3Cartridge>},
        {"mbc5", make_plain<Mbc5Cartridge>},   {"flash", make_flash},
        {"mbc7", make_plain<Mbc7Cartridge>},   {"tama5", make_plain<Tama5Cartridge>},
        {"huc1", make_plain<Huc1Cartridge>},
    };
    if (rom.empty())
        return nullptr;
    for (const Kind &k : kKinds)
        if (kind == k.name)
            return k.make(std::move(rom), ramSize);
    return nullptr;
}
