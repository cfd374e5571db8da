// The Update tab: its layout and greeting, the worker's signals on the console, the outcome lines,
// and the button across a run.
#include "console.h"
#include "console_lines.h"
#include "firmware_update_tab.h"
#include "in_process_board.h"
#include "update_thread.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A fresh console holds two instruction lines followed by two empty lines, and every expected
// console below starts with them.
const QStringList kGreeting = {"First turn off anti-virus software.",
                               "Next press \"Update Firmware\" to update firmware.", "", ""};

// Formats the bar as value/maximum from minimum, so "0/1 from 0" is the idle bar and "64/64 from
// 0" a full one.
QString progressOf(const FirmwareUpdateTab &tab)
{
    const QProgressBar *bar = tab.progressBar;
    return QString("%1/%2 from %3").arg(bar->value()).arg(bar->maximum()).arg(bar->minimum());
}

// Lets the tab's worker end and its queued signals arrive.
bool finishRun(FirmwareUpdateTab &tab)
{
    // Polls the worker thread every 10 ms for at most 30 s, then processes events once more so
    // that signals queued just before it ended are delivered too. Returns false if it is still
    // running.
    QElapsedTimer timer;
    timer.start();
    while (!tab.thread->isFinished() && timer.elapsed() < 30000)
        QTest::qWait(10);
    QCoreApplication::processEvents();
    return tab.thread->isFinished();
}

} // namespace

TEST(FirmwareUpdateTab, FreshTabGreetsAndIsReady)
{
    FirmwareUpdateTab tab;
    EXPECT_EQ(consoleLines(tab.console), kGreeting);
    EXPECT_EQ(progressOf(tab), "0/1 from 0");
    EXPECT_TRUE(tab.updateButton->isEnabled());
    EXPECT_EQ(tab.updateButton->text(), "Update Firmware");
    // From top to bottom: the button, the console, the progress bar.
    ASSERT_EQ(tab.layout(), tab.mainLayout);
    ASSERT_EQ(tab.mainLayout->count(), 3);
    EXPECT_EQ(tab.mainLayout->itemAt(0)->layout(), tab.buttonLayout);
    EXPECT_EQ(tab.mainLayout->itemAt(1)->layout(), tab.consoleLayout);
    EXPECT_EQ(tab.mainLayout->itemAt(2)->layout(), tab.progressLayout);
    EXPECT_EQ(tab.buttonLayout->itemAt(0)->widget(), tab.updateButton);
    EXPECT_EQ(tab.consoleLayout->itemAt(0)->widget(), tab.console);
    EXPECT_EQ(tab.progressLayout->itemAt(0)->widget(), tab.progressBar);
}

TEST(FirmwareUpdateTab, EveryOutcomeEndsWithTheRuleAnEmptyBarAndAnEnabledButton)
{
    struct Row {
        int err;
        QStringList lines;
    };
    // Error code 0 adds the failure line and 1 the success line, while 2 and -1 add only the
    // separator lines. Every code empties the bar and enables the button.
    const Row rows[] = {
        {0, QStringList{">Operation failure."} + kSeparatorLines},
        {1, QStringList{">Success!"} + kSeparatorLines},
        {2, kSeparatorLines},
        {-1, kSeparatorLines},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.err);
        FirmwareUpdateTab tab;
        // Disables the button first, as a run would, so that only the error signal can enable it
        // again.
        tab.setEnabledButtons(false);
        // As the worker reports it, through the tab's connections.
        emit tab.thread->set_progress(64, 64);
        EXPECT_EQ(progressOf(tab), "64/64 from 0");
        emit tab.thread->error(row.err);
        EXPECT_EQ(consoleLines(tab.console), kGreeting + row.lines);
        EXPECT_EQ(progressOf(tab), "0/1 from 0");
        EXPECT_TRUE(tab.updateButton->isEnabled());
    }
}

TEST(FirmwareUpdateTab, WorkerLinesGoToTheConsole)
{
    FirmwareUpdateTab tab;
    emit tab.thread->log("Update success for bank: 63");
    EXPECT_EQ(consoleLines(tab.console), kGreeting + QStringList{"Update success for bank: 63"});
}

TEST(FirmwareUpdateTab, ButtonIsDisabledForTheRunAndEnabledByItsOutcome)
{
    InProcessBoard board;
    // The board reports the newest PCB02 label, so the run ends without installing anything.
    ASSERT_EQ(board.sim().control("set-label QRD_PCB02_FW310"), "ok");
    FirmwareUpdateTab tab;

    QTest::mouseClick(tab.updateButton, Qt::LeftButton);
    EXPECT_FALSE(tab.updateButton->isEnabled());
    // A second click reaches a disabled button and starts nothing.
    QTest::mouseClick(tab.updateButton, Qt::LeftButton);
    // A second click would log a second "Starting" line. The last line being the first click's
    // shows that none was logged.
    EXPECT_EQ(consoleLines(tab.console).last(), "Starting update firmware , pelase wait...");

    ASSERT_TRUE(finishRun(tab));
    EXPECT_EQ(consoleLines(tab.console),
              kGreeting + QStringList({"Starting update firmware , pelase wait...", "Start Update firmware.",
                                       "Device: QRD_PCB02_FW310", "Do not need update firmware: QRD_PCB02_FW310",
                                       "310", ">Success!"}) +
                  kSeparatorLines);
    // The bar is back to idle after the run.
    EXPECT_EQ(progressOf(tab), "0/1 from 0");
    EXPECT_TRUE(tab.updateButton->isEnabled());
}

TEST(FirmwareUpdateTab, FailedRunEnablesTheButtonAgain)
{
    InProcessBoard board;
    // With the root drive gone, detection finds no board and the run fails.
    board.drives().removeDrive(InProcessBoard::kRoot);
    FirmwareUpdateTab tab;
    // Calls the button's slot directly instead of clicking.
    tab.push_update();
    EXPECT_FALSE(tab.updateButton->isEnabled());
    ASSERT_TRUE(finishRun(tab));
    // `mid` drops the greeting lines so that only the run's own lines are compared.
    EXPECT_EQ(consoleLines(tab.console).mid(kGreeting.size()),
              QStringList({"Starting update firmware , pelase wait...", "Start Update firmware.",
                           "Can not found dump device.", ">Operation failure."}) +
                  kSeparatorLines);
    EXPECT_TRUE(tab.updateButton->isEnabled());
}
