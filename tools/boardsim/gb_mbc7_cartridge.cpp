#include "gb_mbc7_cartridge.h"

Mbc7Cartridge::Mbc7Cartridge(std::vector<uint8_t> rom, size_t) : GbCartridge(std::move(rom), 0) {}

void Mbc7Cartridge::reset()
{
    GbCartridge::reset();
    bank_ = 1;
}

uint32_t Mbc7Cartridge::romOffset(uint16_t address) const
{
    if (address < 0x4000)
        return address;
    return (bank_ % romBanks()) * 0x4000 + (address & 0x3FFF);
}

void Mbc7Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    if ((address >> 13) == 1)
        bank_ = value & 0x7F;
}
