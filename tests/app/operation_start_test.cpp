// The operation buttons when the board, found earlier, can't be put into its mode.
#include "main_tab.h"

#include "board_detection.h"
#include "console.h"
#include "console_lines.h"
#include "famicom_thread.h"
#include "in_process_board.h"
#include "scripted_file_dialogs.h"
#include "settings.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <iterator>

TEST(OperationStart, AFailedModeInitIsReportedAlsoAfterACancelledDialogAndStartsNothing)
{
    InProcessBoard board;
    ASSERT_TRUE(detect_device());
    board.drives().drive(InProcessBoard::kRoot)->failWrites = true; // no command file reaches it
    MainTab tab;
    ScriptedFileDialogs dialogs;
    tab.fileDialogs = &dialogs;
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
        SCOPED_TRACE(c.button->text().toStdString() + (c.sysType ? " GBA " : " GB ") + c.answer);
        tab.settings->setSysType(c.sysType);
        const int before = consoleLines(tab.console).size();
        dialogs.answer = c.answer;
        c.button->click();
        // One line: no separator, no probe, no start line.
        EXPECT_EQ(consoleLines(tab.console).mid(before), QStringList({"Initialize device error."}));
        EXPECT_FALSE(tab.thread->isRunning());
        EXPECT_EQ(tab.thread->fileName, "earlier");
        EXPECT_TRUE(c.button->isEnabled());
        EXPECT_FALSE(tab.cancelButton->isEnabled());
    }
    EXPECT_EQ(dialogs.requests.size(), int(std::size(cases)));
}
