/*
 * Decodes the Game Boy header at the start of cartridge memory. A 48-byte compare at 0x104 gates
 * everything; on a mismatch nothing is written to the caller's info. Then the title is read, the
 * cartridge type byte is looked up in a fixed table, and the two size codes are turned into
 * GbCartInfo fields. The mapper found for the type feeds the RAM size decode, so the type lookup
 * has to come first.
 */
#include "gb_header.h"

#include <cstring>

namespace {

const uint8_t gbLogo[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

constexpr int LOGO_OFFSET = 0x104;
constexpr int TITLE_OFFSET = 0x134;
constexpr int TITLE_WIDTH = 16;
constexpr int TYPE_OFFSET = 0x147;
constexpr int ROM_SIZE_OFFSET = 0x148;
constexpr int RAM_SIZE_OFFSET = 0x149;

struct CartTypeRow {
    uint8_t code;
    const char *name;
    int32_t mbcType;
};

// Searched front to back for the header's type byte; codes missing from the table keep the MBC5
// fallback and a generated name.
const CartTypeRow cartTypes[] = {
    {0x00, "ROM ONLY", NONE},
    {0x01, "ROM+MBC1", MBC1},
    {0x02, "ROM+MBC1+RAM", MBC1},
    {0x03, "ROM+MBC1+RAM+BATT", MBC1},
    {0x05, "ROM+MBC2", MBC2},
    {0x06, "ROM+MBC2+BATTERY", MBC2},
    {0x08, "ROM+RAM", NONE},
    {0x09, "ROM+RAM+BATTERY", NONE},
    {0x0B, "ROM+MMMO1", NONE},
    {0x0C, "ROM+MMMO1+SRAM", NONE},
    {0x0D, "ROM+MMMO1+SRAM+BATT", NONE},
    {0x0F, "ROM+MBC3+TIMER+BATT", MBC3},
    {0x10, "ROM+MBC3+TIMER+RAM+BAT", MBC3},
    {0x11, "ROM+MBC3", MBC3},
    {0x12, "ROM+MBC3+RAM", MBC3},
    {0x13, "ROM+MBC3+RAM+BATT", MBC3},
    {0x15, "ROM+MBC4", MBC5},
    {0x16, "ROM+MBC4+RAM", MBC5},
    {0x17, "ROM+MBC4+RAM+BATTERY", MBC5},
    {0x19, "ROM+MBC5", MBC5},
    {0x1A, "ROM+MBC5+RAM", MBC5},
    {0x1B, "ROM+MBC5+RAM+BATT", MBC5},
    {0x1C, "ROM+MBC5+RUMBLE", MBC5},
    {0x1D, "ROM+MBC5+RUMBLE+SRAM", MBC5},
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", MBC5},
    {0x1F, "Pocket Camera", MBC5},
    {0x22, "ROM+MBC7+BATT", MBC7},
    {0x55, "GameGenie", MBC5},
    {0x56, "GameShark V3.0", MBC5},
    {0xFC, "POCKET CAMERA", MBC5},
    {0xFD, "Bandai TAMA5", TAMA5},
    {0xFE, "Hudson HuC-3", MBC5},
    {0xFF, "HuC1+RAM+BATTERY", HUC1},
};

// Codes 0 to 8 double from 32 KiB: code 0x05 gives 0x8000 << 5 = 0x100000 bytes. Any code outside
// 0-8 and 0x52-0x54 falls back to 32 KiB.
int32_t rom_size(uint8_t code)
{
    if (code <= 0x08)
        return 0x8000 << code;
    if (code >= 0x52 && code <= 0x54)
        return 0x200000;
    return 0x8000;
}

int32_t ram_size(uint8_t code, int32_t mbcType)
{
    // 0x04 is 16 banks of 8 KiB and 0x05 is 8 banks: the published codes are not in size order.
    static const int32_t sizes[] = {
        0, 0x800, 0x2000, 0x8000, 0x20000, 0x10000, 0x40000, 0x200, 0x100000, 0x200000,
    };
    // MBC2 carries 512 half-bytes of RAM inside the mapper and declares none in the header.
    if (code == 0x00)
        return mbcType == MBC2 ? 0x200 : 0;
    // Codes past the table's end, such as 0x0A, give 0.
    return code < sizeof sizes / sizeof sizes[0] ? sizes[code] : 0;
}

} // namespace

int decode_gb_header(const uint8_t *data, GbCartInfo *info)
{
    if (std::memcmp(data + LOGO_OFFSET, gbLogo, sizeof gbLogo) != 0)
        return 0;

    const char *title = reinterpret_cast<const char *>(data + TITLE_OFFSET);
    // The title field is 16 bytes and may lack a zero byte, so strnlen caps the read there.
    info->title = QString::fromUtf8(title, int(strnlen(title, TITLE_WIDTH)));

    const uint8_t type = data[TYPE_OFFSET];
    // Unlisted types fall back to MBC5, the most common mapper.
    info->mbcType = MBC5;
    info->typeName = QStringLiteral("Unknow Cartridge Type") + QString::number(type);
    for (const CartTypeRow &row : cartTypes) {
        if (row.code == type) {
            info->typeName = QString::fromLatin1(row.name);
            info->mbcType = row.mbcType;
            break;
        }
    }

    info->romSize = rom_size(data[ROM_SIZE_OFFSET]);
    // Runs after the type loop, since the MBC2 case depends on the mapper set there.
    info->ramSize = ram_size(data[RAM_SIZE_OFFSET], info->mbcType);
    return 1;
}
