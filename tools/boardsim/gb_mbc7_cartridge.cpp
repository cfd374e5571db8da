/*
 * Seven bank bits at 0x2000-0x3FFF; with no RAM allocated, the RAM area reads 0xFF.
 */
#include "gb_mbc7_cartridge.h"

Mbc7Cartridge::Mbc7Cartridge(std::vector<uint8_t> rom, size_t) : GbCartridge(std::move(rom), 0) {}

void Mbc7Cartridge::writeRomArea(uint16_t address, uint8_t value)
{
    if ((address >> 13) == 1)
        romBank_ = value & 0x7F;
}
