// The Info button against the simulated board, served in-process.
#include "main_tab.h"

#include "console.h"
#include "console_lines.h"
#include "gba_list_lookup.h"
#include "in_process_board.h"
#include "sample_carts.h"
#include "settings.h"
#include "temp_dir.h"

#include <QComboBox>
#include <QPushButton>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The lines printed before any cartridge result while the board runs its application. "MORQUIL" is
// the volume label that SetUp gives the root drive, and the two empty strings are two blank lines.
const QStringList deviceBlock = {"--Device information--", "Morquil label: MORQUIL", "Device firmware: QRD_PCB02_FW310",
                                 "", ""};

// Printed when neither a GB nor a GBA header is found, as in
// NoHeaderAtAllPrintsTheHintAndLeavesThePanel.
const QStringList hintBlock = {"Can not auto detect cartridge information.",
                               "Maybe no insert cart or it's a black cart.",
                               "Also try:",
                               " 1.Turn off anti-virus software.",
                               " 2.Damaged or Dirty.",
                               " 3.Switch correct volte on dump board.",
                               " 4.Try again."};

// What the panel shows: the system, then the current row of each list.
QStringList panel(const Settings &s)
{
    // The order matches the panel from top to bottom: system, then item1, item2 and item3.
    return {s.sysTypeCombo->currentText(), s.item1Combo->currentText(), s.item2Combo->currentText(),
            s.item3Combo->currentText()};
}

void choose(QComboBox *combo, int position)
{
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction.
    // Emitting it by hand runs the same handlers a user's pick would run.
    combo->setCurrentIndex(position);
    emit combo->activated(position);
}

class CartridgeInfo : public ::testing::Test {
protected:
    // Every test reads this label back as the "Morquil label" line of deviceBlock.
    void SetUp() override { board.drives().drive(InProcessBoard::kRoot)->label = "MORQUIL"; }

    // The console's lines after the greeting.
    QStringList shown() const { return consoleLines(tab.console).mid(3); }

    // Inserts a cartridge through the simulator's own setting, which takes the image from a file.
    // `before` and `after` stand around the image's path in the setting's value.
    void insert(const std::string &setting, const std::vector<uint8_t> &rom, const std::string &before,
                const std::string &after)
    {
        const std::string path = files.file("cart.bin");
        // The setting's value is before + path + after. For example, insertGb("mbc3", …, 0x8000)
        // sends "set-gb-cart mbc3,<path>,32768".
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(rom.data()), std::streamsize(rom.size()));
        ASSERT_EQ(board.sim().control("set-" + setting + " " + before + path + after), "ok");
    }
    void insertGb(const char *kind, uint8_t type, uint8_t romCode, uint8_t ramCode, size_t romSize, size_t ramSize)
    {
        insert("gb-cart", make_gb_rom(romSize, "MORQUIL TEST", type, romCode, ramCode),
               std::string(kind) + ",", "," + std::to_string(ramSize));
    }
    void insertGba(const std::string &gameCode)
    {
        // A 4 MiB ROM with a 128 KiB flash save; only the game code changes between calls.
        insert("gba-cart", make_gba_rom(0x400000, "MORQUIL TEST", gameCode), "", ",flash128k");
    }

    TempDir files;
    InProcessBoard board;
    MainTab tab;
};

} // namespace

TEST_F(CartridgeInfo, GbCartridgeIsShownAndPresetsThePanel)
{
    // Choosing GBA first shows that push_info itself switches the panel to GB/GBC.
    choose(tab.settings->sysTypeCombo, 1); // the panel shows GBA before
    insertGb("mbc3", 0x13, 0x05, 0x03, 0x100000, 0x8000);
    tab.push_info();
    // The 0x100000-byte ROM is shown as 1024KB and selects the "8 Mbit" row; the 0x8000-byte RAM
    // is shown as 32KB and selects "32 K".
    EXPECT_EQ(shown(), deviceBlock + QStringList({"--GB/GBC Cartridge information--", "Title: MORQUIL TEST",
                                                  "Cart type: ROM+MBC3+RAM+BATT", "ROM Size: 1024KB",
                                                  "RAM Size: 32KB"}) + kSeparatorLines);
    EXPECT_EQ(panel(*tab.settings), QStringList({"GB/GBC", "MBC3", "8 Mbit", "32 K"}));
    EXPECT_EQ(tab.settings->sysType, 0);
    EXPECT_EQ(tab.settings->mbcType, 3);
    EXPECT_EQ(tab.settings->gbRomSize, 0x100000);
    EXPECT_EQ(tab.settings->gbRamSize, 0x8000);
    EXPECT_EQ(tab.settings->getMbcScript(), "gb_mbc3.nut");
}

TEST_F(CartridgeInfo, GbRamSizesThatNoRowHoldsLeaveTheDefaultRow)
{
    struct Case {
        uint8_t type, ramCode;
        const char *ramLine;
        int ramSize;
    };
    // None of these RAM sizes has its own row. In every case the RAM list must end on "512 B"
    // (0x200), even though "64 K" is chosen before each push.
    const Case cases[] = {
        {0x01, 0x00, "RAM Size: 0B", 0},   // MBC1 without RAM: the setter is not called
        {0x03, 0x01, "RAM Size: 2KB", 0},  // 2 KiB: no row holds it
        {0x06, 0x00, "RAM Size: 512B", 0}, // MBC2's own RAM
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ramLine);
        choose(tab.settings->item3Combo, 3); // "64 K" before
        // 0x20000 bytes is 128 KiB, checked as the "1 Mbit" row. The simulator gets 0x800 bytes of
        // RAM only when the header's RAM code announces RAM.
        insertGb(c.type == 0x06 ? "mbc2" : "mbc1", c.type, 0x02, c.ramCode, 0x20000, c.ramCode ? 0x800 : 0);
        tab.push_info();
        const QStringList lines = shown();
        ASSERT_GE(lines.size(), 4);
        // The RAM line is counted from the end, past the separator lines, because earlier passes
        // of the loop leave their output above it.
        EXPECT_EQ(lines[lines.size() - 4], c.ramLine);
        EXPECT_EQ(tab.settings->item3Combo->currentText(), "512 B");
        EXPECT_EQ(tab.settings->gbRamSize, 0x200);
        EXPECT_EQ(tab.settings->item2Combo->currentText(), "1 Mbit");
    }
}

TEST_F(CartridgeInfo, GbaCartridgeInTheListIsShownAndPresetsTypeBeforeSize)
{
    const char *listedCode = "AX4J";
    const std::vector<uint8_t> rom = make_gba_rom(0x400000, "MORQUIL TEST", listedCode);
    // The expected text comes from the same list lookup the tab uses. The assertions that follow
    // check the premise: this code's record has a flash save of 128 KiB.
    const GbaListAnswer expected = gba_list_answer(rom);
    ASSERT_TRUE(expected.header);
    ASSERT_EQ(expected.ramType, 1);         // a flash save ...
    ASSERT_EQ(expected.ramSize, 0x20000);   // ... of the size that only FLASH offers
    ASSERT_EQ(expected.romSize, 0x400000);

    insertGba(listedCode);
    tab.push_info();
    EXPECT_EQ(shown(), deviceBlock + QStringList({"--GBA Cartridge information--", "Title: " + expected.title,
                                                  "Year: " + expected.year, "Publisher: " + expected.publisher,
                                                  "ROM Size: 4096KB", "RAM Size: 128KB"}) +
                           kSeparatorLines);
    // "128 K" is a row that only FLASH offers, so the panel can show it only if the RAM type was
    // set before the size.
    EXPECT_EQ(panel(*tab.settings), QStringList({"GBA", "32 Mb", "FLASH", "128 K"}));
    EXPECT_EQ(tab.settings->sysType, 1);
    EXPECT_EQ(tab.settings->gbaRomSize, 0x400000);
    EXPECT_EQ(tab.settings->gbaRamType, 1);
    EXPECT_EQ(tab.settings->gbaRamSize, 0x20000);
}

TEST_F(CartridgeInfo, GbaCartridgeNotInTheListShowsTheGbaDefaults)
{
    // An unknown code, the demo's (which must name no real game), the blank code of a repro or
    // homebrew cartridge, and short codes whose letters some records' codes contain.
    for (const std::string &code : {std::string("ZZZZ"), std::string(kSampleGbaGameCode), std::string(4, '\0'),
                                    std::string("A\0\0\0", 4), std::string("BPE\0", 4)}) {
        SCOPED_TRACE(code);
        // The panel is moved off its GBA defaults first, so the check below proves that push_info
        // restores them.
        choose(tab.settings->sysTypeCombo, 1);
        choose(tab.settings->item1Combo, 3);
        choose(tab.settings->item2Combo, 2);
        // Only the output of this pass is compared; earlier passes stay in the console.
        const int before = shown().size();
        insertGba(code);
        tab.push_info();
        EXPECT_EQ(shown().mid(before), deviceBlock + QStringList({"Detect GBA cartridge, but can not detect detail."}) +
                                           kSeparatorLines);
        EXPECT_EQ(panel(*tab.settings), QStringList({"GBA", "8 Mb", "SRAM", "32 K"}));
        EXPECT_EQ(tab.settings->gbaRamSize, 0x8000);
    }
}

TEST_F(CartridgeInfo, NoHeaderAtAllPrintsTheHintAndLeavesThePanel)
{
    // Index 2 of item1 makes mbcType 2, which must survive the push unchanged.
    choose(tab.settings->item1Combo, 2);
    choose(tab.settings->item2Combo, 5);
    const QStringList before = panel(*tab.settings);
    tab.push_info(); // nothing in the slot
    EXPECT_EQ(shown(), deviceBlock + hintBlock + kSeparatorLines);
    EXPECT_EQ(panel(*tab.settings), before);
    EXPECT_EQ(tab.settings->mbcType, 2);
}

TEST_F(CartridgeInfo, AFailedModeInitEndsTheRunWithoutAGbaAttemptOrSeparator)
{
    board.drives().drive(InProcessBoard::kRoot)->failWrites = true; // no command file reaches the board
    const QStringList before = panel(*tab.settings);
    tab.push_info();
    // The run stops right after the failed init line: no separator follows it.
    EXPECT_EQ(shown(), deviceBlock + QStringList({"Initialize device error."}));
    EXPECT_EQ(panel(*tab.settings), before);
}

TEST_F(CartridgeInfo, NoBoardPrintsOneLineOnly)
{
    board.drives().removeDrive(InProcessBoard::kRoot);
    const QStringList before = panel(*tab.settings);
    // Clicking the button rather than calling push_info also checks that the button ends up
    // enabled.
    tab.infoButton->click();
    EXPECT_EQ(shown(), QStringList({"Can not found dump device."}));
    EXPECT_EQ(panel(*tab.settings), before);
    EXPECT_TRUE(tab.infoButton->isEnabled());
}

TEST(CartridgeInfoInBootloader, TheBoardIsNamedAndNoCartridgeIsRead)
{
    struct Case {
        const char *bootloader;
        QStringList deviceBlock;
    };
    const Case cases[] = {
        {"msc:BOOT_QRD_V2_400",
         {"--Device information--", "Morquil label: MORQUIL", "Device firmware: BOOT_QRD_V2_400", "", ""}},
        // Over HID the drive is gone: no volume label.
        {"hid:BOOT_QRD_V2_V002", {"--Device information--", "Morquil label: ", "Device firmware: BOOT_QRD_V2_V002", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bootloader);
        // Each case builds a fresh board and tab, because enter-bootloader leaves the board in its
        // bootloader.
        InProcessBoard board;
        board.drives().drive(InProcessBoard::kRoot)->label = "MORQUIL";
        ASSERT_EQ(board.sim().control(std::string("set-bootloader ") + c.bootloader), "ok");
        ASSERT_EQ(board.sim().control("enter-bootloader"), "ok");
        MainTab tab;
        const QStringList before = panel(*tab.settings);

        tab.push_info();
        EXPECT_EQ(consoleLines(tab.console).mid(3),
                  c.deviceBlock + QStringList{"The board is in its bootloader: update its firmware on the Update tab first."});
        EXPECT_TRUE(board.model().acceptedBlocks().empty()); // no mode init, no cartridge read
        EXPECT_EQ(panel(*tab.settings), before);
    }
}
