// Text that comes from outside the program (a cartridge's title, a file name, a script's print, a
// board's label) shows on both tabs' consoles as written, and formats nothing after it.
#include "main_tab.h"

#include "board_detection.h"
#include "board_use.h"
#include "console.h"
#include "console_lines.h"
#include "firmware_update_tab.h"
#include "in_process_board.h"
#include "sample_carts.h"
#include "scripted_file_dialogs.h"
#include "temp_dir.h"

#include <QPushButton>
#include <QTest>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

const std::string kMarkup = "<b>M</b><i>";

struct Tabs {
    Tabs()
    {
        cart.fileDialogs = &dialogs;
        const std::vector<uint8_t> rom = make_gb_rom(0x8000, kMarkup, 0x19, 0x00, 0x00);
        std::ofstream(files.file("cart.gb"), std::ios::binary)
            .write(reinterpret_cast<const char *>(rom.data()), std::streamsize(rom.size()));
        EXPECT_EQ(board.sim().control("set-gb-cart mbc5," + files.file("cart.gb") + ",0"), "ok");
        EXPECT_TRUE(detect_device()); // as Info would have: a start addresses the board found last
    }

    void dump(const std::string &fileName)
    {
        dialogs.answer = QString::fromStdString(files.file(fileName));
        cart.dumpButton->click();
        EXPECT_TRUE(QTest::qWaitFor([] { return boardUse().holder() == BoardUse::Nobody; }, 60000));
    }

    TempDir files;
    InProcessBoard board;
    ScriptedFileDialogs dialogs;
    MainTab cart;
    FirmwareUpdateTab update;
};

} // namespace

TEST(OutsideText, ShowsAsWrittenAndFormatsNothingAfterIt)
{
    struct Row {
        const char *what;
        // Makes the tab print the outside text; returns the console and the line that shows it.
        std::function<std::pair<Console *, QString>(Tabs &)> show;
    };
    const Row rows[] = {
        {"GB title", [](Tabs &t) {
             t.cart.push_info();
             return std::make_pair(t.cart.console, "Title: " + QString::fromStdString(kMarkup));
         }},
        {"file name", [](Tabs &t) {
             t.dump(kMarkup + ".gb");
             return std::make_pair(t.cart.console, QString::fromStdString(t.files.file(kMarkup + ".gb")));
         }},
        {"script print", [](Tabs &t) {
             t.cart.mapperFolder = QString::fromStdString(t.files.path()) + "/";
             std::ofstream(t.files.file("gb_mbc5.nut")) << "function cpu_dump(ctx, romSize, size) { print(\""
                                                        << kMarkup << "\"); }\n";
             t.dump("dump.gb");
             return std::make_pair(t.cart.console, QString::fromStdString(kMarkup));
         }},
        {"board label, Update tab", [](Tabs &t) {
             // A board's label begins with a capital letter.
             EXPECT_EQ(t.board.sim().control("set-label Q" + kMarkup), "ok");
             t.update.updateButton->click();
             EXPECT_TRUE(QTest::qWaitFor([] { return boardUse().holder() == BoardUse::Nobody; }, 60000));
             return std::make_pair(t.update.console, "Device: Q" + QString::fromStdString(kMarkup));
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Tabs tabs;
        const auto [console, line] = row.show(tabs);
        const QStringList lines = consoleLines(console);
        const int at = lines.indexOf(line);
        // Shown, and followed by a line that it must leave unformatted.
        EXPECT_TRUE(at >= 0 && at < lines.size() - 1) << qPrintable(lines.join('\n'));
        EXPECT_TRUE(onlySeparatorsFormatted(console));
    }
}
