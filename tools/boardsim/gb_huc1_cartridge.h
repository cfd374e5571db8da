// Hudson HuC1: 16 KiB ROM banks chosen by six bits written to 0x2000-0x3FFF, up to four 8 KiB RAM
// banks chosen at 0x4000-0x5FFF. The RAM has no enable: a write to 0x0000-0x1FFF chooses between
// RAM (any value but 0x0E) and the infrared port (0x0E) at 0xA000-0xBFFF, so any write there while
// RAM is chosen lands in the battery-backed save.
#pragma once

#include "gb_cartridge.h"

class Huc1Cartridge : public GbCartridge {
public:
    Huc1Cartridge(std::vector<uint8_t> rom, size_t ramSize);
    void reset() override;

protected:
    void writeRomArea(uint16_t address, uint8_t value) override;
    uint8_t readRam(uint16_t address) override;
    void writeRam(uint16_t address, uint8_t value) override;

private:
    bool infrared_ = false;
};
