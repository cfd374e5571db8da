#include "gb_header.h"

#include "sample_carts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the Info button reads: 8 KiB from address 0, zero-filled around a valid header.
std::vector<uint8_t> cartridge(uint8_t type, uint8_t romCode, uint8_t ramCode, const char *title = "TETRIS")
{
    std::vector<uint8_t> bytes(8192, 0);
    std::memcpy(&bytes[0x104], kGbLogo, sizeof kGbLogo);
    std::memcpy(&bytes[0x134], title, std::min<size_t>(strlen(title), 16));
    // Licensee code and SGB flag right behind the title: a title read past 16 bytes shows.
    std::memcpy(&bytes[0x144], "01\x03", 3);
    bytes[0x147] = type;
    bytes[0x148] = romCode;
    bytes[0x149] = ramCode;
    return bytes;
}

GbCartInfo filled_record()
{
    GbCartInfo info;
    info.title = "previous";
    info.typeName = "previous type";
    info.romSize = 11;
    info.ramSize = 22;
    info.mbcType = 33;
    return info;
}

void expect_untouched(const GbCartInfo &info)
{
    const GbCartInfo before = filled_record();
    EXPECT_EQ(info.title, before.title);
    EXPECT_EQ(info.typeName, before.typeName);
    EXPECT_EQ(info.romSize, before.romSize);
    EXPECT_EQ(info.ramSize, before.ramSize);
    EXPECT_EQ(info.mbcType, before.mbcType);
}

TEST(GbHeader, ForeignBytesAreNoHeaderAndLeaveTheRecord)
{
    std::vector<uint8_t> erased(8192, 0xFF);
    std::vector<uint8_t> firstByte = cartridge(0x01, 0, 0);
    firstByte[0x104] ^= 0x01;
    std::vector<uint8_t> lastByte = cartridge(0x01, 0, 0);
    lastByte[0x133] = 0x3F;

    for (const std::vector<uint8_t> *bytes : {&erased, &firstByte, &lastByte}) {
        GbCartInfo info = filled_record();
        EXPECT_EQ(decode_gb_header(bytes->data(), &info), 0);
        expect_untouched(info);
    }
}

struct CodeCase {
    uint8_t type, romCode, ramCode;
    const char *typeName;
    int32_t mbcType, romSize, ramSize;
};

const CodeCase codeCases[] = {
    CodeCase{0x13, 0x05, 0x03, "ROM+MBC3+RAM+BATT", MBC3, 0x100000, 0x8000},
    CodeCase{0x00, 0x00, 0x00, "ROM ONLY", NONE, 0x8000, 0},
    CodeCase{0x09, 0x00, 0x02, "ROM+RAM+BATTERY", NONE, 0x8000, 0x2000},
    CodeCase{0x0D, 0x00, 0x01, "ROM+MMMO1+SRAM+BATT", NONE, 0x8000, 0x800},
    CodeCase{0x03, 0x04, 0x03, "ROM+MBC1+RAM+BATT", MBC1, 0x80000, 0x8000},
    CodeCase{0x10, 0x06, 0x03, "ROM+MBC3+TIMER+RAM+BAT", MBC3, 0x200000, 0x8000},
    CodeCase{0x17, 0x00, 0x00, "ROM+MBC4+RAM+BATTERY", MBC5, 0x8000, 0},
    CodeCase{0x1E, 0x08, 0x04, "ROM+MBC5+RUMBLE+SRAM+BATT", MBC5, 0x800000, 0x20000},
    CodeCase{0x22, 0x05, 0x07, "ROM+MBC7+BATT", MBC7, 0x100000, 0x200},
    // MBC2 keeps its RAM inside the mapper: RAM code 0 still means 512 bytes, only for MBC2.
    CodeCase{0x06, 0x03, 0x00, "ROM+MBC2+BATTERY", MBC2, 0x40000, 0x200},
    CodeCase{0x05, 0x03, 0x00, "ROM+MBC2", MBC2, 0x40000, 0x200},
    CodeCase{0x01, 0x03, 0x00, "ROM+MBC1", MBC1, 0x40000, 0},
    // Unlisted types: decimal code appended, MBC5 kept.
    CodeCase{0x20, 0x00, 0x00, "Unknow Cartridge Type32", MBC5, 0x8000, 0},
    CodeCase{0x04, 0x00, 0x00, "Unknow Cartridge Type4", MBC5, 0x8000, 0},
    CodeCase{0xC8, 0x00, 0x00, "Unknow Cartridge Type200", MBC5, 0x8000, 0},
    // Rows that keep the MBC5 preset, and the TAMA5 and HuC1 rows with scripts of their own.
    CodeCase{0x1F, 0x00, 0x00, "Pocket Camera", MBC5, 0x8000, 0},
    CodeCase{0x55, 0x00, 0x00, "GameGenie", MBC5, 0x8000, 0},
    CodeCase{0x56, 0x00, 0x00, "GameShark V3.0", MBC5, 0x8000, 0},
    CodeCase{0xFC, 0x00, 0x00, "POCKET CAMERA", MBC5, 0x8000, 0},
    CodeCase{0xFD, 0x00, 0x00, "Bandai TAMA5", TAMA5, 0x8000, 0},
    CodeCase{0xFE, 0x00, 0x00, "Hudson HuC-3", MBC5, 0x8000, 0},
    CodeCase{0xFF, 0x00, 0x00, "HuC1+RAM+BATTERY", HUC1, 0x8000, 0},
    // ROM codes past the shifted range.
    CodeCase{0x19, 0x09, 0x00, "ROM+MBC5", MBC5, 0x8000, 0},
    CodeCase{0x19, 0x51, 0x00, "ROM+MBC5", MBC5, 0x8000, 0},
    CodeCase{0x19, 0x52, 0x00, "ROM+MBC5", MBC5, 0x200000, 0},
    CodeCase{0x19, 0x53, 0x00, "ROM+MBC5", MBC5, 0x200000, 0},
    CodeCase{0x19, 0x54, 0x00, "ROM+MBC5", MBC5, 0x200000, 0},
    CodeCase{0x19, 0x55, 0x00, "ROM+MBC5", MBC5, 0x8000, 0},
    // RAM codes of the published header layout; 0x04 (16 banks) is larger than 0x05 (8 banks).
    CodeCase{0x1B, 0x00, 0x00, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0},
    CodeCase{0x1B, 0x00, 0x01, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x800},
    CodeCase{0x1B, 0x00, 0x02, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x2000},
    CodeCase{0x1B, 0x00, 0x03, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x8000},
    CodeCase{0x1B, 0x00, 0x04, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x20000},
    CodeCase{0x1B, 0x00, 0x05, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x10000},
    // RAM codes past the published ones and past the table.
    CodeCase{0x1B, 0x00, 0x06, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x40000},
    CodeCase{0x1B, 0x00, 0x08, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x100000},
    CodeCase{0x1B, 0x00, 0x09, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0x200000},
    CodeCase{0x1B, 0x00, 0x0A, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0},
    CodeCase{0x1B, 0x00, 0xFF, "ROM+MBC5+RAM+BATT", MBC5, 0x8000, 0},
};

TEST(GbHeader, CodesGiveNameMapperAndSizes)
{
    for (const CodeCase &c : codeCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "type 0x" << int(c.type) << " rom 0x"
                                        << int(c.romCode) << " ram 0x" << int(c.ramCode));
        const std::vector<uint8_t> bytes = cartridge(c.type, c.romCode, c.ramCode);
        GbCartInfo info = filled_record();
        ASSERT_EQ(decode_gb_header(bytes.data(), &info), 1);
        EXPECT_EQ(info.typeName, QString::fromLatin1(c.typeName));
        EXPECT_EQ(info.mbcType, c.mbcType);
        EXPECT_EQ(info.romSize, c.romSize);
        EXPECT_EQ(info.ramSize, c.ramSize);
    }
}

struct TitleCase {
    const char *bytes; // up to 16 header bytes
    QString title;
};

TEST(GbHeader, TitleEndsAtZeroOrSixteenBytesAndIsUtf8)
{
    const TitleCase cases[] = {
        TitleCase{"ABC", QStringLiteral("ABC")},
        TitleCase{"ABCDEFGHIJKLMNOP", QStringLiteral("ABCDEFGHIJKLMNOP")},
        TitleCase{"", QString()},
        // A colour cartridge's flag in the 16th byte is no UTF-8 of its own.
        TitleCase{"POKEMON_SLVAAXE\x80", QStringLiteral("POKEMON_SLVAAXE") + QChar(0xFFFD)},
        TitleCase{"POKEMON_SLVAAXE\xC0", QStringLiteral("POKEMON_SLVAAXE") + QChar(0xFFFD)},
        TitleCase{"CAF\xC3\xA9", QStringLiteral("CAF") + QChar(0xE9)},
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<uint8_t> bytes = cartridge(0x19, 0, 0, c.bytes);
        GbCartInfo info;
        ASSERT_EQ(decode_gb_header(bytes.data(), &info), 1);
        EXPECT_EQ(info.title, c.title);
    }
}

TEST(GbHeader, ReadsNothingPastTheHeader)
{
    const std::vector<uint8_t> bytes = cartridge(0x1B, 0x05, 0x03, "ABCDEFGHIJKLMNOP");
    // A heap block of exactly the header's size: AddressSanitizer guards the byte after it.
    std::unique_ptr<uint8_t[]> header(new uint8_t[GB_HEADER_SIZE]);
    std::memcpy(header.get(), bytes.data(), GB_HEADER_SIZE);
    GbCartInfo info;
    ASSERT_EQ(decode_gb_header(header.get(), &info), 1);
    EXPECT_EQ(info.title, QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(info.ramSize, 0x8000);
}

} // namespace
