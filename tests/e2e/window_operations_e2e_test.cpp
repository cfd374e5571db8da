// The cartridge tab driven as a user would, against the FUSE-mounted simulator: Info, then Dump,
// Read RAM, Write RAM and FLASH with the file dialogs answered by the test.
#include "main_tab.h"

#include "board_detection.h"
#include "cart_ops.h"
#include "cartridge_e2e.h"
#include "console.h"
#include "console_lines.h"
#include "famicom_thread.h"
#include "fuse_board.h"
#include "sample_carts.h"
#include "scripted_file_dialogs.h"
#include "settings.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Returns an empty vector when the file cannot be opened, so a missing output file fails any
// comparison with non-empty bytes.
std::vector<uint8_t> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Drives a MainTab whose file dialogs are scripted. Each run's printed lines are taken from the
// console from a mark onward.
class WindowOperationsE2e : public FuseBoardTest {
protected:
    std::vector<std::string> simOptions() const override { return {"--erase-ms", "300"}; }

    // The base SetUp skips or fails when the simulator cannot be mounted. The tab is built only
    // when it can, with the scripted dialogs in place before any button is clicked.
    void SetUp() override
    {
        FuseBoardTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        tab = std::make_unique<MainTab>();
        tab->fileDialogs = &dialogs;
    }

    // The path of name in the temporary directory, in the form the dialogs answer with.
    QString file(const std::string &name) const { return QString::fromStdString(files.file(name)); }

    // Sends the control command "set-<setting> <value>", such as set-gb-cart with a cartridge
    // description.
    void insert(const std::string &setting, const std::string &value)
    {
        ASSERT_EQ(board().control("set-" + setting + " " + value), "ok");
    }

    // The lines printed from now on.
    void mark() { shownBefore = consoleLines(tab->console).size(); }
    // Console lines printed since the last mark().
    QStringList printed() const { return consoleLines(tab->console).mid(shownBefore); }

    // The state between runs: every operation button on, Cancel off and the progress bar at 0 of
    // 1.
    void expectIdle() const
    {
        for (QPushButton *b : {tab->infoButton, tab->dumpButton, tab->flashButton, tab->readRamButton,
                               tab->writeRamButton})
            EXPECT_TRUE(b->isEnabled()) << qPrintable(b->text());
        EXPECT_FALSE(tab->cancelButton->isEnabled());
        EXPECT_EQ(tab->progressBar->maximum(), 1);
        EXPECT_EQ(tab->progressBar->value(), 0);
    }

    // Clicks an operation button with `answer` as the dialog's answer; the run must start, with
    // the operation buttons off and Cancel on until it ends. Returns the lines it printed.
    QStringList run(QPushButton *button, const QString &answer, const std::function<void()> &whileRunning = {})
    {
        // Marking before the click makes the returned lines this run's only.
        mark();
        dialogs.answer = answer;
        // QThread::started is emitted in the worker thread and the direct connection handles it
        // there, so the counter is atomic.
        std::atomic<int> starts{0};
        const QMetaObject::Connection counting =
            QObject::connect(tab->thread, &QThread::started, tab->thread, [&starts] { ++starts; }, Qt::DirectConnection);
        button->click();
        // Checked right after the click, so the tab must switch the buttons before click()
        // returns.
        for (QPushButton *b : {tab->infoButton, tab->dumpButton, tab->flashButton, tab->readRamButton,
                               tab->writeRamButton})
            EXPECT_FALSE(b->isEnabled()) << qPrintable(b->text());
        EXPECT_TRUE(tab->cancelButton->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&starts] { return starts == 1; }, 10000)) << "the worker was not started";
        // Disconnecting before return keeps the lambda from touching the local counter once it is
        // gone, and keeps later runs from counting here.
        QObject::disconnect(counting);
        // Runs while the worker is busy, such as clicking Cancel.
        if (whileRunning)
            whileRunning();
        // Info turning back on marks the end of the run. The thread then gets 10 s to finish
        // before the idle state is checked.
        EXPECT_TRUE(QTest::qWaitFor([this] { return tab->infoButton->isEnabled(); }, 120000));
        EXPECT_TRUE(tab->thread->wait(10000));
        expectIdle();
        return printed();
    }

    // The first two lines must be the start line and the file, and the last four >Success! and the
    // separator, so kSeparatorLines holds three lines.
    static void expectSuccess(const QStringList &lines, const QString &startLine, const QString &file)
    {
        ASSERT_GE(lines.size(), 6);
        EXPECT_EQ(lines.mid(0, 2), QStringList({startLine, file}));
        EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({">Success!"}) + kSeparatorLines) << lines.join('\n').toStdString();
    }

    ScriptedFileDialogs dialogs;
    std::unique_ptr<MainTab> tab;
    TempDir files;
    // Console line count at the last mark().
    int shownBefore = 0;
};

TEST_F(WindowOperationsE2e, GbDumpAndSaveRoundTripOfTheSampleCartridge)
{
    const std::vector<uint8_t> rom = sample_gb_rom();
    insert("gb-cart", "flash," + write_image(files, "sample.gb", rom) + "," + std::to_string(kSampleGbRamSize));
    // Info is checked straight after its click, so it finishes within the click.
    tab->infoButton->click();
    EXPECT_EQ(tab->settings->item1Combo->currentText(), "MBC5");
    EXPECT_EQ(tab->settings->gbRomSize, int(kSampleGbRomSize));
    EXPECT_EQ(tab->settings->gbRamSize, int(kSampleGbRamSize));

    expectSuccess(run(tab->dumpButton, file("dump.gb")), "Reading data from ROM to file:", file("dump.gb"));
    EXPECT_EQ(fileBytes(file("dump.gb")), rom);

    const std::vector<uint8_t> save = cart_pattern(kSampleGbRamSize, 11);
    write_image(files, "in.sav", save);
    expectSuccess(run(tab->writeRamButton, file("in.sav")), "Writing save to cartridge from file:", file("in.sav"));
    expectSuccess(run(tab->readRamButton, file("out.sav")), "Reading data from save to file:", file("out.sav"));
    EXPECT_EQ(fileBytes(file("out.sav")), save);

    struct Asked {
        bool save;
        const char *caption;
    };
    const Asked asked[] = {{true, "Read ROM to..."}, {false, "Get Save File."}, {true, "Read save to..."}};
    // One dialog per run: a save dialog for the dump and the save read, an open dialog for the
    // save write. Each starts in "." and is owned by the tab.
    ASSERT_EQ(dialogs.requests.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs.requests[i].save, asked[i].save);
        EXPECT_EQ(dialogs.requests[i].caption, asked[i].caption);
        EXPECT_EQ(dialogs.requests[i].dir, ".");
        EXPECT_EQ(dialogs.requests[i].parent, tab.get());
    }
    EXPECT_EQ(dialogs.requests[0].filter, "GB/GBC Rom (*.gb *.gbc)");
    EXPECT_EQ(dialogs.requests[1].filter, "GB/GBC save (*.sav)");
    EXPECT_EQ(tab->thread->scriptPath, tab->mapperFolder + "gb_mbc5.nut");
}

// Info's preset chooses the script and both sizes; Write RAM, Dump and Read RAM with it bring back
// the ROM and the whole save byte for byte, so the dump between them left the save alone.
TEST_F(WindowOperationsE2e, GbInfoPresetDumpsTheRomAndKeepsTheWholeSave)
{
    struct Case {
        const char *what;
        const char *kind;
        uint8_t type, romCode, ramCode;
        int romSize, ramSize;
        const char *script;
    };
    const Case cases[] = {
        {"MBC5, 128 KiB RAM", "mbc5", 0x1B, 0x03, 0x04, 0x40000, 0x20000, "gb_mbc5.nut"},
        {"MBC5, 64 KiB RAM", "mbc5", 0x1B, 0x03, 0x05, 0x40000, 0x10000, "gb_mbc5.nut"},
        {"HuC1", "huc1", 0xFF, 0x05, 0x03, 0x100000, 0x8000, "gb_huc1.nut"},
        // Types preset to the MBC5 script, on mappers whose bank register spans 0x2000-0x3FFF.
        {"MBC3 as HuC-3", "mbc3", 0xFE, 0x06, 0x02, 0x200000, 0x2000, "gb_mbc5.nut"},
        {"MBC1 as an unlisted type", "mbc1", 0x20, 0x04, 0x02, 0x80000, 0x2000, "gb_mbc5.nut"},
    };
    // A new seed per case gives each save its own contents, so a save left from the case before
    // would not pass.
    uint32_t seed = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> rom = make_gb_rom(size_t(c.romSize), "MORQUIL TEST", c.type, c.romCode, c.ramCode);
        // Each case inserts a new cartridge, reusing the same file names.
        insert("gb-cart", std::string(c.kind) + "," + write_image(files, "cart.gb", rom) + "," + std::to_string(c.ramSize));
        tab->infoButton->click();
        EXPECT_EQ(tab->settings->getMbcScript(), c.script);
        EXPECT_EQ(tab->settings->gbRomSize, c.romSize);
        EXPECT_EQ(tab->settings->gbRamSize, c.ramSize);

        const std::vector<uint8_t> save = cart_pattern(size_t(c.ramSize), seed++);
        write_image(files, "in.sav", save);
        expectSuccess(run(tab->writeRamButton, file("in.sav")), "Writing save to cartridge from file:", file("in.sav"));
        expectSuccess(run(tab->dumpButton, file("dump.gb")), "Reading data from ROM to file:", file("dump.gb"));
        // EXPECT_TRUE keeps gtest from printing both whole buffers when they differ.
        EXPECT_TRUE(fileBytes(file("dump.gb")) == rom);
        expectSuccess(run(tab->readRamButton, file("out.sav")), "Reading data from save to file:", file("out.sav"));
        EXPECT_TRUE(fileBytes(file("out.sav")) == save);
    }
}

// An image up to the chip's size is flashed whole, at every chip size.
TEST_F(WindowOperationsE2e, GbFlashOfA16BitChipReadsBack)
{
    struct Case {
        size_t chipSize;
        std::vector<uint8_t> image;
        const char *sizeLine;
    };
    // The last case flashes a 256 KiB image onto a 512 KiB chip.
    const Case cases[] = {
        {0x100000, sample_gb_rom(), "Flash chip size is :1024KB"},
        {0x40000, cart_pattern(0x40000, 1), "Flash chip size is :256KB"},
        {0x80000, cart_pattern(0x80000, 2), "Flash chip size is :512KB"},
        {0x80000, cart_pattern(0x40000, 3), "Flash chip size is :512KB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.chipSize) + " byte chip, " + std::to_string(c.image.size()) + " byte image");
        // For the flash kind the middle field is the chip size, not an image path.
        insert("gb-cart", "flash," + std::to_string(c.chipSize) + ",0"); // an erased-looking chip
        tab->infoButton->click();
        write_image(files, "image.gb", c.image);

        const QStringList lines = run(tab->flashButton, file("image.gb"));
        ASSERT_GE(lines.size(), 4);
        // A flash run first reports the chip's width and size, then the usual start line and file.
        EXPECT_EQ(lines.mid(0, 4), QStringList({"Flash chip is 16bit width", c.sizeLine,
                                                "Writing rom to cartridge from file:", file("image.gb")}));
        EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({">Success!"}) + kSeparatorLines)
            << lines.join('\n').toStdString();
        EXPECT_EQ(tab->thread->flash16Bit, 1);
        EXPECT_EQ(tab->thread->flashChipSize, int32_t(c.chipSize));
        EXPECT_EQ(tab->thread->operation, GB_WRITE_FLASH);
        EXPECT_EQ(dialogs.requests.last().caption, "Get ROM File.");
        EXPECT_EQ(dialogs.requests.last().filter, "GB/GBC ROM (*.gb *.gbc)");
        EXPECT_FALSE(dialogs.requests.last().save);

        // The dump is cut to the image's length, so on the larger chip only the flashed part is
        // compared.
        tab->settings->setItem2Value(int(c.image.size()));
        run(tab->dumpButton, file("back.gb"));
        EXPECT_TRUE(fileBytes(file("back.gb")) == c.image);
    }
}

// The plain MBC5 cartridge is taken as 8-bit and its erase wait never ends by itself. Cancel is
// clicked once the erase start is printed.
TEST_F(WindowOperationsE2e, GbFlashOfA8BitCartridgeStartsAndCancelEndsTheEraseWait)
{
    // A plain MBC5 ROM: no CFI answer, and its first byte never reads erased.
    insert("gb-cart", "mbc5," + write_image(files, "plain.gb", sample_gb_rom()) + ",32768");
    tab->infoButton->click();
    write_image(files, "image.gb", sample_gb_rom());
    tab->thread->flashChipSize = 0x8000; // as a flash of a small 16-bit chip before would leave it

    const QStringList lines = run(tab->flashButton, file("image.gb"), [this] {
        ASSERT_TRUE(QTest::qWaitFor([this] { return printed().contains("Start erase flash chip..."); }, 30000));
        tab->cancelButton->click();
    });
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Flash chip is 8bit width", "Writing rom to cartridge from file:",
                                            file("image.gb")}));
    EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({">Operation failure."}) + kSeparatorLines);
    // Cancel ended it: the wait read the cartridge at every poll.
    EXPECT_FALSE(lines.contains("The board stopped answering during the erase."));
    EXPECT_EQ(tab->thread->flash16Bit, 0);
    // The 0x8000 set before the run is cleared, and the width is recorded as 8-bit.
    EXPECT_EQ(tab->thread->flashChipSize, 0);
}

TEST_F(WindowOperationsE2e, ACancelledDialogStartsNothingYetPutsTheBoardIntoItsMode)
{
    insert("gb-cart", "mbc5," + write_image(files, "plain.gb", sample_gb_rom()) + ",32768");
    tab->infoButton->click();
    // How many command files a mode init sends, counted on the board's command-file counter.
    auto filesOf = [](int32_t (*modeInit)()) {
        // The command-file counter wraps modulo 4, and adding 4 keeps the difference non-negative.
        // For example, a move from 3 to 1 gives (1 + 4 - 3) % 4 = 2 files. An init sending four or
        // more files would not be told apart.
        const uint8_t before = deviceInfo.commandCounter;
        EXPECT_NE(modeInit(), 0);
        return (deviceInfo.commandCounter + 4 - before) % 4;
    };
    const int gbInit = filesOf(gb_mode_init);
    const int gbaInit = filesOf(gba_mode_init);
    ASSERT_GT(gbInit, 0);
    ASSERT_GT(gbaInit, 0);

    // A cancelled dialog must leave this earlier name in the worker.
    tab->thread->fileName = "earlier";
    struct Case {
        int sysType;
        QPushButton *button;
        int filesSent;
    };
    const Case cases[] = {{SYSTYPE_GB, tab->dumpButton, gbInit},       {SYSTYPE_GB, tab->readRamButton, gbInit},
                          {SYSTYPE_GB, tab->writeRamButton, gbInit},   {SYSTYPE_GB, tab->flashButton, gbInit},
                          {SYSTYPE_GBA, tab->dumpButton, gbaInit},     {SYSTYPE_GBA, tab->flashButton, gbaInit}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->text().toStdString() + (c.sysType ? " GBA" : " GB"));
        tab->settings->setSysType(c.sysType);
        const uint8_t counter = deviceInfo.commandCounter;
        mark();
        // An empty answer stands for a cancelled dialog.
        dialogs.answer.clear();
        c.button->click();
        EXPECT_EQ(printed(), QStringList());
        // The system's mode init still reaches the board, with no further command files.
        EXPECT_EQ((deviceInfo.commandCounter + 4 - counter) % 4, c.filesSent); // the mode init, no probe
        EXPECT_FALSE(tab->thread->isRunning());
        // The dialog's cancel must reach neither the worker's file name nor its thread.
        EXPECT_EQ(tab->thread->fileName, "earlier");
        expectIdle();
    }
}

TEST_F(WindowOperationsE2e, AMissingScriptIsNamedAndNothingStarts)
{
    insert("gb-cart", "mbc5," + write_image(files, "plain.gb", sample_gb_rom()) + ",32768");
    tab->infoButton->click();
    TempDir emptyMapperFolder;
    // The trailing slash matters because the script path is the folder joined directly with the
    // script's name.
    tab->mapperFolder = QString::fromStdString(emptyMapperFolder.path()) + "/";
    // The missing script is named whether the dialog is answered or cancelled, and no dump file
    // appears.
    for (const QString &answer : {file("dump.gb"), QString()}) {
        mark();
        dialogs.answer = answer;
        tab->dumpButton->click();
        EXPECT_EQ(printed(), QStringList({"Not exists script file :", tab->mapperFolder + "gb_mbc5.nut"}) +
                                 kSeparatorLines);
        EXPECT_FALSE(tab->thread->isRunning());
        expectIdle();
    }
    EXPECT_FALSE(QFile::exists(file("dump.gb")));
}

TEST_F(WindowOperationsE2e, GbaDumpSaveRoundTripAndFlashThatTheWorkerRefuses)
{
    const std::vector<uint8_t> rom = sample_gba_rom();
    insert("gba-cart", write_image(files, "sample.gba", rom) + ",flash128k");
    tab->infoButton->click();
    // Info must switch the tab to GBA for this cartridge.
    ASSERT_EQ(tab->settings->sysType, SYSTYPE_GBA);
    // Its code names no game, so Info presets nothing: the rows are chosen as the demo's user does.
    for (const auto &[combo, text] : {std::pair<QComboBox *, const char *>{tab->settings->item1Combo, "32 Mb"},
                                      {tab->settings->item2Combo, "FLASH"},
                                      {tab->settings->item3Combo, "128 K"}}) {
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << text;
        combo->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted here to run the tab's handler.
        emit combo->activated(row);
    }
    // The 128 K row must set a 128 KiB save.
    EXPECT_EQ(tab->settings->gbaRamSize, 0x20000);

    expectSuccess(run(tab->dumpButton, file("dump.gba")), "Reading data from ROM to file:", file("dump.gba"));
    EXPECT_EQ(fileBytes(file("dump.gba")), rom);
    EXPECT_EQ(dialogs.requests.last().filter, "GBA Rom (*.gba)");
    // After the FLASH row is chosen, the worker's save type is 1.
    EXPECT_EQ(tab->thread->ramType, 1);

    const std::vector<uint8_t> save = cart_pattern(0x20000, 5);
    write_image(files, "in.sav", save);
    expectSuccess(run(tab->writeRamButton, file("in.sav")), "Writing save to cartridge from file:", file("in.sav"));
    expectSuccess(run(tab->readRamButton, file("out.sav")), "Reading data from save to file:", file("out.sav"));
    EXPECT_EQ(fileBytes(file("out.sav")), save);
    EXPECT_EQ(dialogs.requests.last().filter, "GBA save (*.sav)");

    // A GBA flash starts a worker run that prints "Unknow operate!" and ends as a failure, with
    // the operation still recorded as GBA_WRITE_FLASH.
    const QStringList lines = run(tab->flashButton, file("sample.gba"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 2), QStringList({"Writing rom to cartridge from file:", file("sample.gba")}));
    EXPECT_TRUE(lines.contains("Unknow operate!"));
    EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({">Operation failure."}) + kSeparatorLines);
    EXPECT_EQ(tab->thread->operation, GBA_WRITE_FLASH);
    EXPECT_EQ(dialogs.requests.last().filter, "GBA ROM (*.gba)");
}

} // namespace
