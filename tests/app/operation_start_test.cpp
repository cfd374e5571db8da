// The operation buttons' own refusals: a board, found earlier, that can't be put into its mode, a
// flash image larger than the chip, and a board in its bootloader.
#include "main_tab.h"

#include "board_detection.h"
#include "board_use.h"
#include "cart_ops.h"
#include "console.h"
#include "console_lines.h"
#include "famicom_thread.h"
#include "in_process_board.h"
#include "scripted_file_dialogs.h"
#include "settings.h"
#include "temp_dir.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

// Writes to the board's root drive fail after detection, so a board is found but can't be put into
// its mode. Every button must then print one line, start no thread, keep the earlier file name and
// release the board, whether its dialog was answered or cancelled.
TEST(OperationStart, AFailedModeInitIsReportedAlsoAfterACancelledDialogAndStartsNothing)
{
    InProcessBoard board;
    // Detection runs while writes still work, so the later start addresses a board that exists.
    ASSERT_TRUE(detect_device());
    board.drives().drive(InProcessBoard::kRoot)->failWrites = true; // no command file reaches it
    MainTab tab;
    ScriptedFileDialogs dialogs;
    tab.fileDialogs = &dialogs;
    // Preset so the test can show that a refused start leaves the previous file name unchanged.
    tab.thread->fileName = "earlier";

    struct Case {
        int sysType;
        QPushButton *button;
        const char *answer; // "" is a cancelled dialog
    };
    const Case cases[] = {
        {SYSTYPE_GB, tab.dumpButton, "dump.gb"},     {SYSTYPE_GB, tab.flashButton, ""},
        {SYSTYPE_GB, tab.writeRamButton, "in.sav"},  {SYSTYPE_GBA, tab.readRamButton, ""},
        {SYSTYPE_GBA, tab.flashButton, "image.gba"},
    };
    for (const Case &c : cases) {
        // The trace reads, for example, "FLASH GB " for the cancelled GB flash case.
        SCOPED_TRACE(c.button->text().toStdString() + (c.sysType ? " GBA " : " GB ") + c.answer);
        tab.settings->setSysType(c.sysType);
        // The console is counted before the click so that mid() keeps only the lines this click
        // added.
        const int before = consoleLines(tab.console).size();
        dialogs.answer = c.answer;
        c.button->click();
        // One line: no separator, no probe, no start line.
        EXPECT_EQ(consoleLines(tab.console).mid(before), QStringList({"Initialize device error."}));
        EXPECT_FALSE(tab.thread->isRunning());
        EXPECT_EQ(tab.thread->fileName, "earlier");
        EXPECT_TRUE(c.button->isEnabled());
        EXPECT_FALSE(tab.cancelButton->isEnabled());
        EXPECT_EQ(boardUse().holder(), BoardUse::Nobody); // the Update tab may use the board
    }
    // Each of the five clicks asked for a file exactly once, so the init failure is reported after
    // the dialog, even a cancelled one.
    EXPECT_EQ(dialogs.requests.size(), int(std::size(cases)));
}

namespace {

// The whole array of the GB flash cartridge in the slot, read bank by bank through the GB handlers.
std::vector<uint8_t> flashContents(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The chip is read in 0x4000-byte banks; a 0x40000-byte chip takes 16 passes.
    for (size_t bank = 0; bank * 0x4000 < size; ++bank) {
        const int32_t addresses[] = {0x3000, 0x2000};
        // The bank number is split into a high byte written to 0x3000 and a low byte written to
        // 0x2000; bank 0x41 writes 0x00 and 0x41.
        const int32_t values[] = {int32_t(bank >> 8), int32_t(bank & 0xFF)};
        EXPECT_NE(cartOps.gbWriteList(addresses, values, 2), 0);
        // Bank 0 is read through the window at 0x0000 and every other bank through the window at
        // 0x4000. Each read must return the full 0x4000 bytes.
        EXPECT_EQ(cartOps.gbRead(bank == 0 ? 0x0000 : 0x4000, &bytes[bank * 0x4000], 0x4000), 0x4000);
    }
    return bytes;
}

} // namespace

// At every chip size: a chip smaller than the image would take it wrapped onto its own start.
TEST(OperationStart, AFlashImageLargerThanTheChipIsRefusedBeforeAnythingIsErased)
{
    struct Case {
        size_t chipSize;
        const char *sizeLine;
        const char *refusal;
    };
    const Case cases[] = {
        {0x40000, "Flash chip size is :256KB", "The image is larger than the flash chip (256 KB); nothing was erased."},
        {0x80000, "Flash chip size is :512KB", "The image is larger than the flash chip (512 KB); nothing was erased."},
        {0x100000, "Flash chip size is :1024KB",
         "The image is larger than the flash chip (1024 KB); nothing was erased."},
    };
    // One TempDir holds the chip file and the image file, and each case overwrites both under the
    // same names.
    TempDir files;
    InProcessBoard board;
    ASSERT_TRUE(detect_device());
    MainTab tab;
    ScriptedFileDialogs dialogs;
    tab.fileDialogs = &dialogs;
    std::atomic<int> starts{0};
    // The slot uses a direct connection, so it runs in the new thread when it starts, which is why
    // the counter is atomic.
    QObject::connect(tab.thread, &QThread::started, tab.thread, [&starts] { ++starts; }, Qt::DirectConnection);

    for (const Case &c : cases) {
        std::vector<uint8_t> contents(c.chipSize);
        for (size_t i = 0; i < contents.size(); ++i)
            contents[i] = uint8_t(i * 7 + (i >> 14));
        const std::string chipFile = files.file("chip.bin");
        std::ofstream(chipFile, std::ios::binary)
            .write(reinterpret_cast<const char *>(contents.data()), std::streamsize(c.chipSize));
        // Replaces the simulated GB cartridge with a flash chip that starts from the file just
        // written.
        ASSERT_EQ(board.sim().control("set-gb-cart flash," + chipFile), "ok");

        // Each chip is given two images: one twice its size and one only a single byte too large.
        // Both must be refused.
        for (size_t imageSize : {2 * c.chipSize, c.chipSize + 1}) {
            SCOPED_TRACE(std::to_string(c.chipSize) + " byte chip, " + std::to_string(imageSize) + " byte image");
            const std::string image = files.file("image.gb");
            std::ofstream(image, std::ios::binary)
                .write(std::string(imageSize, '\x5A').data(), std::streamsize(imageSize));
            const int before = consoleLines(tab.console).size();
            dialogs.answer = QString::fromStdString(image);
            tab.flashButton->click();
            EXPECT_EQ(consoleLines(tab.console).mid(before),
                      QStringList({"Flash chip is 16bit width", c.sizeLine, c.refusal}) + kSeparatorLines);
            EXPECT_FALSE(tab.thread->isRunning());
            EXPECT_TRUE(tab.flashButton->isEnabled());
            EXPECT_FALSE(tab.cancelButton->isEnabled());
            EXPECT_EQ(boardUse().holder(), BoardUse::Nobody); // the Update tab may use the board
            // The chip reads back exactly as it was written, so nothing was erased or programmed.
            EXPECT_TRUE(flashContents(c.chipSize) == contents);
        }
    }
    // Across all six clicks the worker thread never started.
    EXPECT_EQ(starts, 0);
}

// A board in its bootloader is still detected, so the run starts and prints its start line and
// file name. The worker then reports the bootloader, fails, and creates no output file.
TEST(OperationStart, ABoardInItsBootloaderEndsTheRunAtDetectionWithoutAFile)
{
    InProcessBoard board;
    // The bootloader is entered before detection so that the detected board is the one in that
    // state.
    ASSERT_EQ(board.sim().control("enter-bootloader"), "ok");
    ASSERT_TRUE(detect_device());
    MainTab tab;
    ScriptedFileDialogs dialogs;
    tab.fileDialogs = &dialogs;
    TempDir files;
    const QString saveIn = QString::fromStdString(files.file("in.sav"));
    QFile input(saveIn);
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    // The Write RAM case needs an existing input: 0x8000 bytes, 32 KiB of 'S'.
    input.write(QByteArray(0x8000, 'S'));
    input.close();

    struct Case {
        int sysType;
        QPushButton *button;
        QString answer;
        const char *startLine;
    };
    const Case cases[] = {
        {SYSTYPE_GB, tab.dumpButton, QString::fromStdString(files.file("dump.gb")), "Reading data from ROM to file:"},
        {SYSTYPE_GBA, tab.readRamButton, QString::fromStdString(files.file("out.sav")), "Reading data from save to file:"},
        {SYSTYPE_GB, tab.writeRamButton, saveIn, "Writing save to cartridge from file:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.startLine);
        tab.settings->setSysType(c.sysType);
        const int before = consoleLines(tab.console).size();
        dialogs.answer = c.answer;
        c.button->click();
        // The Info button comes back on once the run has ended. Waiting for the thread afterwards
        // makes sure it has finished before the next case.
        ASSERT_TRUE(QTest::qWaitFor([&tab] { return tab.infoButton->isEnabled(); }, 30000));
        ASSERT_TRUE(tab.thread->wait(10000));
        EXPECT_EQ(consoleLines(tab.console).mid(before),
                  QStringList({c.startLine, c.answer,
                               "The board is in its bootloader: update its firmware on the Update tab first.",
                               ">Operation failure."}) +
                      kSeparatorLines);
    }
    // Neither output file was created by the failed dump or the failed save read.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(files.file("dump.gb"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(files.file("out.sav"))));
}
