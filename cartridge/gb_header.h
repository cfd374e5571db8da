// Decoding of the Game Boy / Game Boy Color cartridge header.
#pragma once

#include <QString>
#include <cstdint>

// Mapper kind; each value is also the row of the settings panel's mapper list.
enum MbcType : int32_t {
    NONE = 0,
    MBC1 = 1,
    MBC2 = 2,
    MBC3 = 3,
    MBC5 = 4,
    MBC7 = 5,
    TAMA5 = 6,
    HUC1 = 7,
};

struct GbCartInfo {
    QString title;
    QString typeName;
    int32_t romSize = 0;
    int32_t ramSize = 0;
    int32_t mbcType = NONE;
};

// Bytes of the header that the decoder reads, counted from cartridge address 0.
constexpr int GB_HEADER_SIZE = 0x14A;

// `data` holds at least GB_HEADER_SIZE bytes from cartridge address 0. Returns 1 and fills
// `info` when the logo matches, else 0 and leaves `info` untouched.
int decode_gb_header(const uint8_t *data, GbCartInfo *info);
