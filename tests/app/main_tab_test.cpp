/*
 * Checks MainTab through its public members, with no board attached. The checks cover the starting
 * idle state and greeting, each button's text and tooltip, and how the rows and columns nest in
 * the layout. They also show how print_error, setProgress and setEnabledButtons move the tab
 * between running and idle. Signals emitted from a plain std::thread reach the tab only once the
 * GUI thread processes its events, and then arrive in the order they were emitted. Clicking Cancel
 * sets the worker's cancelFlag, and the meta-object lists the tab's own methods in a fixed order.
 */
#include "main_tab.h"

#include "console.h"
#include "console_lines.h"
#include "famicom_thread.h"
#include "settings.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The greeting, then the two empty paragraphs of "\r\n".
const QStringList greeting = {"Ostrel Morquil Series for GB/GBC/GBA 3.0 started.", "", ""};

// Takes each item's widget in layout order. An item that holds a nested layout gives nullptr, so a
// match here means the row holds only the listed widgets.
QList<QWidget *> widgetsOf(QLayout *layout)
{
    QList<QWidget *> widgets;
    for (int i = 0; i < layout->count(); ++i)
        widgets << layout->itemAt(i)->widget();
    return widgets;
}

// These are the five buttons that start work. Cancel is left out because every switch sets it the
// opposite way to these.
QList<QPushButton *> operationButtons(const MainTab &tab)
{
    return {tab.infoButton, tab.dumpButton, tab.readRamButton, tab.flashButton, tab.writeRamButton};
}

// Idle means all five operation buttons are on, Cancel is off, and the progress bar is back at
// range 0..1 with value 0.
void expectIdle(const MainTab &tab)
{
    for (QPushButton *button : operationButtons(tab))
        EXPECT_TRUE(button->isEnabled()) << qPrintable(button->text());
    EXPECT_FALSE(tab.cancelButton->isEnabled());
    EXPECT_EQ(tab.progressBar->minimum(), 0);
    EXPECT_EQ(tab.progressBar->maximum(), 1);
    EXPECT_EQ(tab.progressBar->value(), 0);
}

// Drops the three greeting lines so that a test compares only what its own steps printed.
QStringList linesAfterGreeting(const MainTab &tab)
{
    return consoleLines(tab.console).mid(greeting.size());
}

} // namespace

TEST(MainTab, StartsIdleWithItsGreeting)
{
    MainTab tab;
    expectIdle(tab);
    EXPECT_EQ(consoleLines(tab.console), greeting);
    EXPECT_EQ(tab.settings->sysType, 0);
    // The worker thread is checked to have no QObject parent.
    EXPECT_EQ(tab.thread->parent(), nullptr);
    EXPECT_TRUE(tab.thread->fileName.isEmpty());
    EXPECT_TRUE(tab.thread->scriptPath.isEmpty());

    struct ButtonText {
        QPushButton *button;
        const char *text;
        const char *toolTip;
    };
    const ButtonText buttons[] = {
        {tab.infoButton, "Info", "Show cartridge information!"},
        {tab.dumpButton, "Dump", "Dump ROM from cartridge!"},
        {tab.readRamButton, "Read RAM", "Read SRAM from cartridge!"},
        {tab.flashButton, "FLASH", "Flash ROM to a writeable cartridge!"},
        {tab.writeRamButton, "Write RAM", "Write SRAM to cartridge!"},
        {tab.cancelButton, "Cancel", ""},
    };
    for (const ButtonText &b : buttons) {
        EXPECT_EQ(b.button->text(), b.text);
        EXPECT_EQ(b.button->toolTip(), b.toolTip);
        EXPECT_EQ(b.button->parent(), &tab);
    }

    // The column order differs from the order of the members: FLASH stands before Read RAM.
    EXPECT_EQ(widgetsOf(tab.buttonColumn),
              QList<QWidget *>({tab.infoButton, tab.dumpButton, tab.flashButton, tab.readRamButton,
                                tab.writeRamButton}));
    // Asserted so that itemAt(0) and itemAt(1) below stay in range.
    ASSERT_EQ(tab.topRow->count(), 2);
    EXPECT_EQ(tab.topRow->itemAt(0)->widget(), tab.settings);
    EXPECT_EQ(tab.topRow->itemAt(1)->layout(), tab.buttonColumn);
    EXPECT_EQ(widgetsOf(tab.consoleRow), QList<QWidget *>({tab.console}));
    EXPECT_EQ(widgetsOf(tab.bottomRow), QList<QWidget *>({tab.progressBar, tab.cancelButton}));
    ASSERT_EQ(tab.mainLayout->count(), 3);
    EXPECT_EQ(tab.mainLayout->itemAt(0)->layout(), tab.topRow);
    EXPECT_EQ(tab.mainLayout->itemAt(1)->layout(), tab.consoleRow);
    EXPECT_EQ(tab.mainLayout->itemAt(2)->layout(), tab.bottomRow);
    EXPECT_EQ(tab.layout(), tab.mainLayout);
}

TEST(MainTab, PrintErrorEndsTheRunWhateverItCarries)
{
    struct Case {
        int err;
        QStringList lines;
    };
    // A result of 1 prints the success line and 0 prints the failure line. Any other value, such
    // as 2 or -1, prints only the separator, yet every case still ends idle.
    const Case cases[] = {
        {1, QStringList({">Success!"}) + kSeparatorLines},
        {0, QStringList({">Operation failure."}) + kSeparatorLines},
        {2, kSeparatorLines},
        {-1, kSeparatorLines},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.err);
        MainTab tab;
        // The tab is put into its running state first, with buttons off and progress at 1 of 1, so
        // that the idle checks show print_error undid it.
        tab.setEnabledButtons(false);
        tab.setProgress(1, 1);
        tab.print_error(c.err);
        EXPECT_EQ(linesAfterGreeting(tab), c.lines);
        expectIdle(tab);
    }
}

TEST(MainTab, ProgressAndButtonSwitches)
{
    MainTab tab;
    tab.setProgress(5, 10);
    EXPECT_EQ(tab.progressBar->minimum(), 0);
    EXPECT_EQ(tab.progressBar->maximum(), 10);
    EXPECT_EQ(tab.progressBar->value(), 5);

    tab.setEnabledButtons(false);
    for (QPushButton *button : operationButtons(tab))
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(tab.cancelButton->isEnabled());
    tab.setEnabledButtons(true);
    for (QPushButton *button : operationButtons(tab))
        EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(tab.cancelButton->isEnabled());
}

TEST(MainTab, WorkerSignalsArriveQueuedInTheirOrder)
{
    MainTab tab;
    tab.setEnabledButtons(false);
    // The emitter is not the GUI thread, so each signal is queued to the tab rather than handled
    // at once. The first progress value of 3 of 4 is overwritten by 1 of 1, and error(1) then
    // leaves the bar at 0 of 1.
    std::thread worker([&tab] {
        emit tab.thread->log("Start dump rom...");
        emit tab.thread->set_progress(3, 4);
        emit tab.thread->log("<b>script</b> line");
        emit tab.thread->set_progress(1, 1);
        emit tab.thread->error(1);
    });
    worker.join();
    // Nothing is shown before the GUI thread handles its events.
    EXPECT_EQ(consoleLines(tab.console), greeting);
    QCoreApplication::processEvents();
    EXPECT_EQ(linesAfterGreeting(tab), QStringList({"Start dump rom...", "<b>script</b> line", ">Success!"}) + kSeparatorLines);
    expectIdle(tab);
}

TEST(MainTab, CancelSetsTheWorkersFlag)
{
    MainTab tab;
    // The flag is cleared first so that the 1 read below can only come from the click.
    tab.thread->cancelFlag = 0;
    // Cancel is enabled only in the running state, and a disabled button ignores click().
    tab.setEnabledButtons(false);
    tab.cancelButton->click();
    EXPECT_EQ(int(tab.thread->cancelFlag), 1);
}

TEST(MainTab, SlotsAreOfferedInTheirOrder)
{
    const QMetaObject &meta = MainTab::staticMetaObject;
    QStringList names;
    // Starting at methodOffset skips every inherited method, so only MainTab's own signals and
    // slots are listed, in declaration order.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        names << meta.method(i).methodSignature();
    EXPECT_EQ(names, QStringList({"push_info()", "push_read_rom()", "push_read_ram()", "push_write_flash()",
                                  "push_write_ram()", "info(QString)", "setProgress(int,int)",
                                  "setEnabledButtons(bool)", "print_error(int)"}));
}
