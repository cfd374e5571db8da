#include "gba_header.h"

#include "sample_carts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the Info button reads: 8 KiB from address 0 with the logo and the 4 game code bytes.
std::vector<uint8_t> cartridge(const char (&code)[5])
{
    std::vector<uint8_t> bytes(8192, 0);
    std::memcpy(&bytes[0x04], kGbaLogo, sizeof kGbaLogo);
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
        // Boards with sensors or a clock: the save chip named on the board gives the save type.
        {"U3IE", {"Boktai - The Sun Is in Your Hand (USA)", "2003", "Konami", 16777216, 0x2000, EEP}},
        {"KYGP", {"Yoshi's Universal Gravitation (Europe)", "2005", "Nintendo", 8388608, 0x200, EEP}},
        {"V49E", {"Drill Dozer (USA)", "2006", "Nintendo", 8388608, 0x8000, SRAM}},
        // No chip named in its own entry: the one that its board's other entries name.
        {"KYGE", {"Yoshi - Topsy-Turvy (USA)", "2005", "Nintendo", 8388608, 0x200, EEP}},
        // The third product code, past where whole product codes would have filled the field.
        {"BE8U", {"Fire Emblem - The Sacred Stones (USA, Australia)", "2005", "Nintendo", 16777216, 0x8000, SRAM}},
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
    // Only the game codes of the product codes, each once.
    EXPECT_STREQ(gbaGameList[0].title, "007 - Everything or Nothing (Europe, USA)");
    EXPECT_STREQ(gbaGameList[0].codes, "BJBE, BJBP");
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
    EXPECT_STREQ(ruby->codes, "AXVP, AXVE");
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
        // A short code is held by no record, also where a record's codes contain its letters.
        {"PE\0Z", filled_record()},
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
    // Only a whole four-character code of a record names a game: a shorter code names none (a blank
    // one, zero from its first byte on, included), nor do letters that a record's codes merely
    // contain ("A", "BP", "BPE", "E, B" in "BPEE, BPEP").
    for (const char *code : {"bpee", "awrp", "ZZZZ", "\xFF\xFF\xFF\xFF", "\0\0\0\0", "\0AWR", "A\0\0\0", "BP\0\0",
                             "BPE\0", "PEE\0", "E, B"}) {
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
