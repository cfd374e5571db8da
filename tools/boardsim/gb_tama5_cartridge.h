// Bandai TAMA5: the mapper is driven through the RAM area only. A write to 0xA001 selects a
// register, a write to 0xA000 sets its four bits; register 0 holds ROM bank bits 0-3, register 1
// bank bit 4. The chip ignores its registers until it was woken by 0x0A written to 0xA001.
#pragma once

#include "gb_cartridge.h"

class Tama5Cartridge : public GbCartridge {
public:
    explicit Tama5Cartridge(std::vector<uint8_t> rom, size_t ramSize = 0);
    void reset() override;

protected:
    void writeRam(uint16_t address, uint8_t value) override;

private:
    bool awake_ = false;
    uint8_t select_ = 0;
};
