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
    bank_ = 1;
}

uint32_t Tama5Cartridge::romOffset(uint16_t address) const
{
    if (address < 0x4000)
        return address;
    return (bank_ % romBanks()) * 0x4000 + (address & 0x3FFF);
}

void Tama5Cartridge::writeRam(uint16_t address, uint8_t value)
{
    if (address == kSelectRegister) {
        if (value == kWake)
            awake_ = true;
        select_ = value & 0x0F;
        return;
    }
    if (address != kValueRegister || !awake_)
        return;
    if (select_ == 0)
        bank_ = uint8_t((bank_ & 0x10) | (value & 0x0F));
    else if (select_ == 1)
        bank_ = uint8_t((bank_ & 0x0F) | (value & 1) << 4);
}
