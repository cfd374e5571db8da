#include "gba_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Written out independently of the decoder's copy, so a wrong byte there shows.
const uint8_t nintendoLogo[156] = {
    0x24, 0xFF, 0xAE, 0x51, 0x69, 0x9A, 0xA2, 0x21, 0x3D, 0x84, 0x82, 0x0A, 0x84, 0xE4, 0x09, 0xAD,
    0x11, 0x24, 0x8B, 0x98, 0xC0, 0x81, 0x7F, 0x21, 0xA3, 0x52, 0xBE, 0x19, 0x93, 0x09, 0xCE, 0x20,
    0x10, 0x46, 0x4A, 0x4A, 0xF8, 0x27, 0x31, 0xEC, 0x58, 0xC7, 0xE8, 0x33, 0x82, 0xE3, 0xCE, 0xBF,
    0x85, 0xF4, 0xDF, 0x94, 0xCE, 0x4B, 0x09, 0xC1, 0x94, 0x56, 0x8A, 0xC0, 0x13, 0x72, 0xA7, 0xFC,
    0x9F, 0x84, 0x4D, 0x73, 0xA3, 0xCA, 0x9A, 0x61, 0x58, 0x97, 0xA3, 0x27, 0xFC, 0x03, 0x98, 0x76,
    0x23, 0x1D, 0xC7, 0x61, 0x03, 0x04, 0xAE, 0x56, 0xBF, 0x38, 0x84, 0x00, 0x40, 0xA7, 0x0E, 0xFD,
    0xFF, 0x52, 0xFE, 0x03, 0x6F, 0x95, 0x30, 0xF1, 0x97, 0xFB, 0xC0, 0x85, 0x60, 0xD6, 0x80, 0x25,
    0xA9, 0x63, 0xBE, 0x03, 0x01, 0x4E, 0x38, 0xE2, 0xF9, 0xA2, 0x34, 0xFF, 0xBB, 0x3E, 0x03, 0x44,
    0x78, 0x00, 0x90, 0xCB, 0x88, 0x11, 0x3A, 0x94, 0x65, 0xC0, 0x7C, 0x63, 0x87, 0xF0, 0x3C, 0xAF,
    0xD6, 0x25, 0xE4, 0x8B, 0x38, 0x0A, 0xAC, 0x72, 0x21, 0xD4, 0xF8, 0x07,
};

// What the Info button reads: 8 KiB from address 0 with the logo and the 4 game code bytes.
std::vector<uint8_t> cartridge(const char (&code)[5])
{
    std::vector<uint8_t> bytes(8192, 0);
    std::memcpy(&bytes[0x04], nintendoLogo, sizeof nintendoLogo);
    std::memcpy(&bytes[0xAC], code, 4);
    return bytes;
}

GbaCartInfo filled_record()
{
    GbaCartInfo info;
    info.title = "previous";
    info.year = "1999";
    info.publisher = "previous publisher";
    info.romSize = 11;
    info.ramSize = 22;
    info.ramType = 33;
    return info;
}

void expect_same(const GbaCartInfo &info, const GbaCartInfo &expected)
{
    EXPECT_EQ(info.title, expected.title);
    EXPECT_EQ(info.year, expected.year);
    EXPECT_EQ(info.publisher, expected.publisher);
    EXPECT_EQ(info.romSize, expected.romSize);
    EXPECT_EQ(info.ramSize, expected.ramSize);
    EXPECT_EQ(info.ramType, expected.ramType);
}

const GameListRecord *find_record(const char *title)
{
    for (int i = 0; i < gbaGameListCount; ++i) {
        if (std::strcmp(gbaGameList[i].title, title) == 0)
            return &gbaGameList[i];
    }
    return nullptr;
}

TEST(GbaHeader, ForeignBytesAreNoHeaderAndLeaveTheRecord)
{
    std::vector<uint8_t> erased(8192, 0xFF);
    std::vector<uint8_t> lastByte = cartridge("BPEE");
    lastByte[0x9F] = 0x08;
    std::vector<uint8_t> firstByte = cartridge("BPEE");
    firstByte[0x04] = 0x25;

    for (const std::vector<uint8_t> *bytes : {&erased, &lastByte, &firstByte}) {
        GbaCartInfo info = filled_record();
        EXPECT_EQ(decode_gba_header(bytes->data(), &info), 0);
        expect_same(info, filled_record());
    }
}

struct GameCase {
    char code[5];
    GbaCartInfo expected;
};

// Facts of MAME's gba.xml for well-known games, so a fault of the generator shows here.
TEST(GbaGameList, KnownGamesCarryTheirSourceFacts)
{
    const GameCase cases[] = {
        {"BPEE", {QStringLiteral("Pok\u00e9mon - Emerald Version (Europe, USA, Australia)"), "2004",
                  "Nintendo", 16777216, 0x20000, FLASH}},
        {"BZME", {"The Legend of Zelda - The Minish Cap (USA)", "2005", "Nintendo", 16777216, 0x2000, EEP}},
        {"AMTE", {"Metroid Fusion (USA, Australia)", "2002", "Nintendo", 8388608, 0x8000, SRAM}},
        {"AMKE", {"Mario Kart - Super Circuit (USA)", "2001", "Nintendo", 4194304, 0x10000, FLASH}},
        {"BTRJ", {"The Tower SP (Japan)", "2005", "Nintendo", 8388608, 0x10000, FLASH}},
        {"ACZP", {"Comix Zone (Europe)", "2002", "Sega", 4194304, 0x200, EEP}},
        {"U3IE", {"Boktai - The Sun Is in Your Hand (USA)", "2003", "Konami", 16777216, 0, SRAM}},
        {"BZPE", {"2 Games in One! - Dr. Mario + Puzzle League (USA, Australia)", "200?", "<unknown>",
                  8388608, 0x200, EEP}},
    };
    for (const GameCase &c : cases) {
        SCOPED_TRACE(c.code);
        GbaCartInfo info;
        ASSERT_EQ(decode_gba_header(cartridge(c.code).data(), &info), 1);
        expect_same(info, c.expected);
    }
}

TEST(GbaGameList, RecordsKeepSourceOrderSizesAndCutFields)
{
    EXPECT_EQ(gbaGameListCount, 3015);
    // The first entry's serial is longer than its field: cut to 39 bytes and a zero.
    EXPECT_STREQ(gbaGameList[0].title, "007 - Everything or Nothing (Europe, USA)");
    EXPECT_STREQ(gbaGameList[0].codes, "AGB-BJBE-USA, AGB-BJBP-EUR (EAX03304096");
    // Given in hexadecimal in the source, without a serial or save type.
    const GameListRecord *rayman = find_record("Rayman IV (Rayman - Sunshine of Trip) (unlicensed) (protection hacked)");
    ASSERT_NE(rayman, nullptr);
    EXPECT_STREQ(rayman->year, "200?");
    EXPECT_STREQ(rayman->publisher, "Sintax");
    EXPECT_STREQ(rayman->codes, "");
    EXPECT_STREQ(rayman->romSizeText, "33554432");
    EXPECT_STREQ(rayman->saveTypeText, "");
    const GameListRecord *ruby = find_record("Pok\xC3\xA9mon - Ruby Version (Europe, USA, rev. 2)");
    ASSERT_NE(ruby, nullptr);
    EXPECT_STREQ(ruby->codes, "AGB-AXVP-EUR, AGB-AXVE-USA");
    EXPECT_STREQ(ruby->saveTypeText, "gba_flash_1m_rtc");
}

TEST(GbaHeader, LookupTakesTheFirstRecordHoldingTheCode)
{
    const GameCase cases[] = {
        {"AWRP", {"Advance Wars (Europe)", "2001", "Nintendo", 8388608, 0x10000, FLASH}},
        // Found through the second product code of the record.
        {"A7OP", {"007 - NightFire (Europe, USA)", "2003", "Electronic Arts", 8388608, 0x200, EEP}},
        {"AFZP", {"F-Zero - Maximum Velocity (Europe, USA)", "2001", "Nintendo", 4194304, 0x8000, SRAM}},
        // Three records hold BGOP; the first has a larger ROM than the second.
        {"BGOP", {"Garfield - The Search for Pooky (Europe, rev. 2)", "2004", "The Game Factory", 16777216, 0, SRAM}},
        // Two records hold BCTE with different publishers and save types.
        {"BCTE", {"The Cat in the Hat by Dr. Seuss (USA)", "2003", "NewKidCo", 4194304, 0, SRAM}},
        // An empty code is held by every record; a short one by the first that holds its letters.
        {"\0AWR", {"007 - Everything or Nothing (Europe, USA)", "2003", "Electronic Arts", 8388608, 0x200, EEP}},
        {"PE\0Z", {"2 Games in One! - Dr. Mario + Puzzle League (USA, Australia)", "200?", "<unknown>",
                   8388608, 0x200, EEP}},
    };
    for (const GameCase &c : cases) {
        SCOPED_TRACE(c.code);
        GbaCartInfo info = filled_record();
        ASSERT_EQ(decode_gba_header(cartridge(c.code).data(), &info), 1);
        expect_same(info, c.expected);
    }
}

TEST(GbaHeader, UnknownCodeLeavesTheRecord)
{
    for (const char *code : {"bpee", "awrp", "ZZZZ", "\xFF\xFF\xFF\xFF"}) {
        SCOPED_TRACE(code);
        char bytes[5] = {};
        std::memcpy(bytes, code, 4);
        GbaCartInfo fresh;
        ASSERT_EQ(decode_gba_header(cartridge(bytes).data(), &fresh), 1);
        expect_same(fresh, GbaCartInfo());
        GbaCartInfo filled = filled_record();
        ASSERT_EQ(decode_gba_header(cartridge(bytes).data(), &filled), 1);
        expect_same(filled, filled_record());
    }
}

TEST(GbaHeader, SaveTypeTextsMapInTheirOrder)
{
    struct SaveCase {
        const char *text;
        int32_t ramSize;
        int32_t ramType;
    };
    const SaveCase cases[] = {
        {"gba_sram", 0x8000, SRAM},
        {"gba_eeprom_4k", 0x200, EEP},
        {"gba_eeprom_64k", 0x2000, EEP},
        {"gba_eeprom", 0x200, EEP},
        {"gba_flash_512", 0x10000, FLASH},
        {"gba_flash_1m", 0x20000, FLASH},
        {"gba_flash", 0x10000, FLASH},
        {"gba_flash_1m_rtc", 0x20000, FLASH},
        {"gba_flash_rtc", 0x10000, FLASH},
        {"gba_eeprom_64", 0x200, EEP},
        {"gba_boktai", 0, SRAM},
        {"gba_3dmatrix", 0, SRAM},
        {"GBA_SRAM", 0, SRAM},
        {"", 0, SRAM},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.text);
        const GbaSaveKind kind = gba_save_kind(QString::fromLatin1(c.text));
        EXPECT_EQ(kind.ramSize, c.ramSize);
        EXPECT_EQ(kind.ramType, c.ramType);
    }
}

TEST(GbaHeader, ReadsNothingPastTheHeader)
{
    const std::vector<uint8_t> bytes = cartridge("BPEE");
    // A heap block of exactly the header's size: AddressSanitizer guards the byte after it,
    // right behind the four code bytes.
    std::unique_ptr<uint8_t[]> header(new uint8_t[GBA_HEADER_SIZE]);
    std::memcpy(header.get(), bytes.data(), GBA_HEADER_SIZE);
    GbaCartInfo info;
    ASSERT_EQ(decode_gba_header(header.get(), &info), 1);
    EXPECT_EQ(info.romSize, 16777216);
}

} // namespace
