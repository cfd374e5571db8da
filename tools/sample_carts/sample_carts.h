// Cartridge images with valid headers, made up here for the tests and the board-free demo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The logos that the GB and GBA boot ROMs compare; a header without them is no header. Written out
// here independently of the header decoder's copies, so that the tests catch a wrong byte there.
extern const uint8_t kGbLogo[48];
extern const uint8_t kGbaLogo[156];

// A GB/GBC ROM of `size` bytes: filler that differs at every address, and a header with the logo,
// `title` (up to 16 characters), the cartridge type, the ROM and RAM size codes and both checksums.
std::vector<uint8_t> make_gb_rom(size_t size, const std::string &title, uint8_t cartType, uint8_t romCode,
                                 uint8_t ramCode);

// A GBA ROM of `size` bytes: filler, and a header with the logo, `title` (up to 12 characters), the
// four-letter game code and the header's complement check.
std::vector<uint8_t> make_gba_rom(size_t size, const std::string &title, const std::string &gameCode);

// The demo's cartridges.
// GB: an MBC5 flash cartridge (type 0x1B, MBC5+RAM+BATTERY) of 1 MiB with 32 KiB of battery RAM.
constexpr size_t kSampleGbRomSize = 0x100000;
constexpr size_t kSampleGbRamSize = 0x8000;
std::vector<uint8_t> sample_gb_rom();
// GBA: 4 MiB. Its game code is in no game list (retail codes start with a letter), so Info
// names no real game for it.
constexpr size_t kSampleGbaRomSize = 0x400000;
constexpr const char *kSampleGbaGameCode = "0MQL";
std::vector<uint8_t> sample_gba_rom();
