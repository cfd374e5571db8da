/*
 * Runs HuC1 banking on the default ROM and RAM logic. The write to 0x0000-0x1FFF only switches
 * infrared_, which diverts both RAM reads and writes.
 */
#include "gb_huc1_cartridge.h"

namespace {
constexpr uint8_t kInfraredSelect = 0x0E;
constexpr uint8_t kNoLightSeen = 0xC0;
} // namespace

Huc1Cartridge::Huc1Cartridge(std::vector<uint8_t> rom, size_t ramSize) : GbCartridge(std::move(rom), ramSize)
{
    ramEnabled_ = true;
}

void Huc1Cartridge::reset()
{
    GbCartridge::reset();
    ramEnabled_ = true;
    infrared_ = false;
}

void Huc1Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    switch (address >> 13) {
    case 0: infrared_ = value == kInfraredSelect; break;
    // Six bits with no zero-to-one rule, so bank 0 can be mapped at 0x4000.
    case 1: romBank_ = value & 0x3F; break;
    case 2: ramBank_ = value & 0x03; break;
    default: break;
    }
}

uint8_t Huc1Cartridge::readRam(uint16_t address)
{
    return infrared_ ? kNoLightSeen : GbCartridge::readRam(address);
}

// In infrared mode a write drives the LED and leaves the RAM alone.
void Huc1Cartridge::writeRam(uint16_t address, uint8_t value)
{
    if (!infrared_)
        GbCartridge::writeRam(address, value);
}
