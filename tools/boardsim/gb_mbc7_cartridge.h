// MBC7 (the tilt-sensor cartridges): 16 KiB ROM banks chosen by a write to 0x2000-0x3FFF. Its
// save is a serial EEPROM behind the registers at 0xA000, which no byte-wide read can gather;
// the RAM area answers nothing byte-wide here.
#pragma once

#include "gb_cartridge.h"

class Mbc7Cartridge : public GbCartridge {
public:
    explicit Mbc7Cartridge(std::vector<uint8_t> rom, size_t ramSize = 0);

protected:
    void writeRomArea(uint16_t address, uint8_t value) override;
};
