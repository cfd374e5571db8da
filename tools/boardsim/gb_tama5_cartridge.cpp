/*
 * Drives TAMA5 banking by writes to the RAM area alone. Reads there fall to the base class, which
 * reads 0xFF with no RAM.
 */
#include "gb_tama5_cartridge.h"

namespace {
constexpr uint16_t kValueRegister = 0xA000;
constexpr uint16_t kSelectRegister = 0xA001;
constexpr uint8_t kWake = 0x0A;
} // namespace

Tama5Cartridge::Tama5Cartridge(std::vector<uint8_t> rom, size_t) : GbCartridge(std::move(rom), 0) {}

void Tama5Cartridge::reset()
{
    GbCartridge::reset();
    awake_ = false;
    select_ = 0;
}

void Tama5Cartridge::writeRam(uint16_t address, uint8_t value)
{
    if (address == kSelectRegister) {
        if (value == kWake)
            awake_ = true;
        // The wake write itself selects register 0x0A, which sets nothing.
        select_ = value & 0x0F;
        return;
    }
    if (address != kValueRegister || !awake_)
        return;
    // Example: 0x3 to register 0, then 0x1 to register 1, gives bank 0x13.
    if (select_ == 0)
        romBank_ = (romBank_ & 0x10) | (value & 0x0Fu);
    else if (select_ == 1)
        romBank_ = (romBank_ & 0x0F) | (value & 1u) << 4;
}
