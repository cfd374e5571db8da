// Both tabs in one window against the in-process board: one job on the board at a time, and what
// closing the window does to a job that still runs.
#include "tab_dialog.h"

#include "board_detection.h"
#include "board_use.h"
#include "console.h"
#include "console_lines.h"
#include "famicom_thread.h"
#include "firmware_update_tab.h"
#include "in_process_board.h"
#include "main_tab.h"
#include "scripted_confirmation.h"
#include "scripted_file_dialogs.h"
#include "settings.h"
#include "temp_dir.h"
#include "update_run.h"
#include "update_thread.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// After a close that stops the job, and after one that lets it run on.
const QString kStopWaitLine = "The window closes once the running job has ended; please wait...";
const QString kRunOnWaitLine = "The window closes once the running job has succeeded; please wait...";
const QString kCloseQuestion =
    "A write to the cartridge or board is in progress; closing now can leave it unusable. Close anyway?";
const QString kUpdateCloseQuestion = "The board's firmware is being updated and can't be stopped part-way. "
                                     "Close the window once the update has ended?";

// The window with an in-process board that holds a 32 KiB MBC5 cartridge, and a board firmware
// that an update replaces. The board outlives the window, which waits for its workers.
struct Window {
    Window()
    {
        cart = qobject_cast<MainTab *>(dialog.tabWidget->widget(0));
        update = qobject_cast<FirmwareUpdateTab *>(dialog.tabWidget->widget(1));
        cart->fileDialogs = &dialogs;
        dialog.confirmation = &confirmation;

        control("set-label QRD_PCB02_FW305");
        QFile rom(file("cart.gb"));
        EXPECT_TRUE(rom.open(QIODevice::WriteOnly));
        for (int i = 0; i < 0x8000; ++i)
            rom.putChar(char(i * 7 + 1));
        rom.close();
        control("set-gb-cart mbc5," + file("cart.gb").toStdString() + ",32768");
        // As Info would have: the tab's mode init addresses the board found last.
        EXPECT_TRUE(detect_device());
    }

    void control(const std::string &line) { EXPECT_EQ(board.sim().control(line), "ok") << line; }
    QString file(const std::string &name) const { return QString::fromStdString(files.file(name)); }
    QList<QPushButton *> cartButtons() const
    {
        return {cart->infoButton, cart->dumpButton, cart->readRamButton, cart->flashButton, cart->writeRamButton};
    }

    ShortUpdateWaits waits{20}; // long enough for a close request during the reboot wait
    TempDir files;
    InProcessBoard board;
    ScriptedFileDialogs dialogs;
    ScriptedConfirmation confirmation;
    TabDialog dialog;
    MainTab *cart;
    FirmwareUpdateTab *update;
};

enum class Job { Update, Dump, Flash, WriteRam };

// Starts `job` from its tab's button; a cartridge job's dialog answers with a file of the folder.
void start(Window &w, Job job)
{
    switch (job) {
    case Job::Update:
        w.update->updateButton->click();
        break;
    case Job::Dump:
        w.dialogs.answer = w.file("dump.gb");
        w.cart->dumpButton->click();
        break;
    case Job::Flash:
        w.dialogs.answer = w.file("image.gb");
        w.cart->flashButton->click();
        break;
    case Job::WriteRam:
        w.dialogs.answer = w.file("in.sav");
        w.cart->writeRamButton->click();
        break;
    }
}

// Calls `onLine` for each log line of the job's worker: by default in the GUI thread, as the line's
// tab gets it; with Qt::DirectConnection in the worker, as it sends the line.
QMetaObject::Connection onEachLine(Window &w, Job job, const std::function<void(const QString &)> &onLine,
                                   Qt::ConnectionType type = Qt::AutoConnection)
{
    if (job == Job::Update)
        return QObject::connect(w.update->thread, &UpdateThread::log, &w.dialog, onLine, type);
    return QObject::connect(w.cart->thread, &FamicomThread::log, &w.dialog, onLine, type);
}

Console *consoleOf(Window &w, Job job)
{
    return job == Job::Update ? w.update->console : w.cart->console;
}

} // namespace

TEST(WindowJobs, WhileOneTabsJobRunsTheOtherTabStartsNothing)
{
    struct Row {
        Job job;
        const char *name;
    };
    for (const Row &row : {Row{Job::Update, "update"}, Row{Job::Dump, "dump"}}) {
        SCOPED_TRACE(row.name);
        Window w;
        const QList<QPushButton *> others =
            row.job == Job::Update ? w.cartButtons() : QList<QPushButton *>{w.update->updateButton};
        // The lines at which one of the other tab's buttons could be pressed.
        QStringList usable;
        int lines = 0;
        const QMetaObject::Connection watching = onEachLine(w, row.job, [&](const QString &line) {
            ++lines;
            for (QPushButton *button : others)
                if (button->isEnabled())
                    usable << line + ": " + button->text();
        });

        start(w, row.job);
        for (QPushButton *button : others)
            EXPECT_FALSE(button->isEnabled()) << qPrintable(button->text());
        ASSERT_TRUE(QTest::qWaitFor([] { return boardUse().holder() == BoardUse::Nobody; }, 60000));
        QObject::disconnect(watching);

        EXPECT_GT(lines, 1);
        EXPECT_TRUE(usable.isEmpty()) << qPrintable(usable.join('\n'));
        for (QPushButton *button : others)
            EXPECT_TRUE(button->isEnabled()) << qPrintable(button->text());
        const QStringList shown = consoleLines(consoleOf(w, row.job));
        EXPECT_EQ(shown.mid(shown.size() - 4), QStringList{">Success!"} + kSeparatorLines);
        EXPECT_FALSE(w.cart->cancelButton->isEnabled());
    }
}

TEST(WindowJobs, AFileDialogLeftOpenWhileTheUpdateStartedReachesNoBoard)
{
    Window w;
    // The user's answer comes after the update took the board.
    class UpdateStartsMeanwhile : public ScriptedFileDialogs {
    public:
        explicit UpdateStartsMeanwhile(FirmwareUpdateTab *update) : update_(update) {}
        QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter) override
        {
            update_->updateButton->click();
            return ScriptedFileDialogs::getSaveFileName(parent, caption, dir, filter);
        }

    private:
        FirmwareUpdateTab *update_;
    } dialogs(w.update);
    dialogs.answer = w.file("dump.gb");
    w.cart->fileDialogs = &dialogs;
    w.board.model().clearAcceptedBlocks();
    const int before = consoleLines(w.cart->console).size();

    w.cart->dumpButton->click();
    EXPECT_EQ(consoleLines(w.cart->console).mid(before), QStringList{"The board is busy with another job."});
    for (QPushButton *button : w.cartButtons())
        EXPECT_FALSE(button->isEnabled()) << qPrintable(button->text());
    ASSERT_TRUE(QTest::qWaitFor([] { return boardUse().holder() == BoardUse::Nobody; }, 60000));

    EXPECT_FALSE(w.cart->thread->isRunning());
    EXPECT_FALSE(QFile::exists(w.file("dump.gb")));
    for (const std::vector<uint8_t> &block : w.board.model().acceptedBlocks())
        EXPECT_EQ(block[1], kSysCommandClass) << "a cartridge command reached the board";
    EXPECT_EQ(consoleLines(w.update->console).mid(consoleLines(w.update->console).size() - 4),
              QStringList{">Success!"} + kSeparatorLines);
    for (QPushButton *button : w.cartButtons())
        EXPECT_TRUE(button->isEnabled()) << qPrintable(button->text());
}

TEST(WindowJobs, ClosingUnderARunningJob)
{
    struct Row {
        const char *name;
        Job job;
        const char *trigger; // the worker's line at which the user closes the window
        bool byEscape;       // else the close button
        bool asked;          // the job writes
        bool answer;
        const char *outcome;
        const char *boardSetting = nullptr; // a control line for the board before the start
        bool boardGoneAfterClose = false;   // no command reaches the board once the close was handled
                                            // (or, left open, its question shows)
        bool keptOpen = false;              // the window still shows once the job has ended
        bool leftOpen = false;              // the question is still on screen when the job ends
    };
    const Row rows[] = {
        {"flash, No", Job::Flash, "Start erase flash chip...", true, true, false, ">Success!", nullptr, false, true},
        // The flag ends the erase wait, which the chip has not finished yet.
        {"flash, Yes", Job::Flash, "Start erase flash chip...", false, true, true, ">Operation failure."},
        {"write RAM, Yes", Job::WriteRam, "Start write save...", true, true, true, ">Operation failure."},
        {"update, No", Job::Update, "Reboot to bootloader mode, please wait...", false, true, false, ">Success!",
         nullptr, false, true},
        {"update, Yes", Job::Update, "Reboot to bootloader mode, please wait...", true, true, true, ">Success!"},
        // Nothing stops an update: a failure of its own stays shown.
        {"update, Yes, fails", Job::Update, "Reboot to bootloader mode, please wait...", false, true, true,
         ">Operation failure.", "stuck-page 8004000", false, true},
        // A read is never stopped by a close.
        {"dump", Job::Dump, "Start dump rom...", false, false, false, ">Success!"},
        {"dump, Escape", Job::Dump, "Start dump rom...", true, false, false, ">Success!"},
        {"dump that fails", Job::Dump, "Start dump rom...", false, false, false, ">Operation failure.", nullptr, true,
         true},
        // The question goes away with the job: the close goes on as asked, yet a failure stays shown.
        {"update, question open at its end", Job::Update, "Reboot to bootloader mode, please wait...", false, true,
         false, ">Success!", nullptr, false, false, true},
        {"flash that fails, question open at its end", Job::Flash, "Start erase flash chip...", true, true, false,
         ">Operation failure.", nullptr, true, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Window w;
        if (row.job == Job::Flash) {
            w.control("set-gb-cart flash,65536,0");
            w.control("set-erase-ms 1500");
        }
        if (row.boardSetting)
            w.control(row.boardSetting);
        QFile image(w.file("image.gb"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(0x8000, '\x5A'));
        image.close();
        QFile save(w.file("in.sav"));
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        save.write(QByteArray(w.cart->settings->gbRamSize, '\x6B'));
        save.close();
        w.confirmation.answer = row.answer;
        w.confirmation.leftOpen = row.leftOpen;
        const auto questionShows = [&] {
            for (QMessageBox *box : w.dialog.findChildren<QMessageBox *>())
                if (box->isVisible())
                    return true;
            return false;
        };
        QThread *worker = row.job == Job::Update ? static_cast<QThread *>(w.update->thread) : w.cart->thread;

        bool requested = false, runningAtRequest = false, visibleAfterRequest = false, keptOpen = false;
        bool questionShown = false, questionShownAtTheEnd = false;
        QSemaphore closeHandled;
        onEachLine(w, row.job, [&](const QString &line) {
            if (requested || line != row.trigger)
                return;
            requested = true;
            runningAtRequest = worker->isRunning();
            // With the question left open the job goes on once it shows, and the close returns
            // after the job's end.
            if (row.leftOpen)
                QTimer::singleShot(0, &w.dialog, [&] {
                    questionShown = questionShows();
                    closeHandled.release();
                });
            if (row.byEscape)
                QTest::keyClick(&w.dialog, Qt::Key_Escape);
            else
                w.dialog.close();
            visibleAfterRequest = w.dialog.isVisible();
            if (!row.leftOpen)
                closeHandled.release();
        });
        // Connected after the window's own slot.
        QObject::connect(&boardUse(), &BoardUse::changed, &w.dialog, [&] {
            if (boardUse().holder() == BoardUse::Nobody)
                questionShownAtTheEnd = questionShows();
        });
        // The worker holds on at the trigger until the close was handled, so that the close comes
        // while the job still has steps to go.
        bool triggered = false;
        onEachLine(
            w, row.job,
            [&](const QString &line) {
                if (triggered || line != row.trigger)
                    return;
                triggered = true;
                closeHandled.tryAcquire(1, 10000);
                if (row.boardGoneAfterClose)
                    w.board.drives().drive(InProcessBoard::kRoot)->writesLeft = 0;
            },
            Qt::DirectConnection);
        // Connected after the tab's own slot: runs once the tab has shown the outcome, and once the
        // close that a question held up has gone on.
        QObject::connect(worker, &QThread::finished, &w.dialog, [&] {
            QTimer::singleShot(0, &w.dialog, [&] {
                keptOpen = w.dialog.isVisible();
                if (keptOpen)
                    w.dialog.close(); // the user, having read the outcome, closes again; now nothing runs
            });
        });
        w.dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.dialog));
        QTimer::singleShot(0, &w.dialog, [&] { start(w, row.job); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(60000);
        EXPECT_EQ(QApplication::exec(), 0);

        // The program would end here: no worker may still run.
        EXPECT_FALSE(w.cart->thread->isRunning());
        EXPECT_FALSE(w.update->thread->isRunning());
        EXPECT_FALSE(w.dialog.isVisible());
        ASSERT_TRUE(requested);
        EXPECT_EQ(visibleAfterRequest, !row.leftOpen || row.keptOpen);
        EXPECT_TRUE(runningAtRequest);
        EXPECT_EQ(keptOpen, row.keptOpen);
        EXPECT_EQ(questionShown, row.leftOpen);
        EXPECT_FALSE(questionShownAtTheEnd);

        ASSERT_EQ(w.confirmation.questions.size(), row.asked ? 1 : 0);
        if (row.asked) {
            EXPECT_EQ(w.confirmation.questions[0].text,
                      row.job == Job::Update ? kUpdateCloseQuestion : kCloseQuestion);
            EXPECT_EQ(w.confirmation.questions[0].title, w.dialog.windowTitle());
            EXPECT_EQ(w.confirmation.questions[0].parent, &w.dialog);
        }
        const bool closedAtRequest = !row.asked || row.answer;
        const bool stopped = closedAtRequest && (row.job == Job::Flash || row.job == Job::WriteRam);
        EXPECT_EQ(int(w.cart->thread->cancelFlag), stopped ? 1 : 0);
        // The outcome, after the line that told the user the window waits for it.
        const QStringList shown = consoleLines(consoleOf(w, row.job));
        EXPECT_EQ(shown.mid(shown.size() - 4), QStringList{row.outcome} + kSeparatorLines);
        EXPECT_EQ(shown.contains(kStopWaitLine), stopped);
        EXPECT_EQ(shown.contains(kRunOnWaitLine), closedAtRequest && !stopped);
        if (row.job == Job::WriteRam) {
            EXPECT_TRUE(shown.contains("Canceled.")); // stopped at its next step
        }
        if (row.job == Job::Dump) {
            QFile dump(w.file("dump.gb")), cart(w.file("cart.gb"));
            EXPECT_EQ(dump.exists(), row.outcome == QString(">Success!"));
            if (dump.exists() && dump.open(QIODevice::ReadOnly) && cart.open(QIODevice::ReadOnly)) {
                EXPECT_TRUE(dump.readAll() == cart.readAll());
            }
        }
        if (closedAtRequest || row.leftOpen) {
            EXPECT_EQ(w.dialog.tabWidget->currentWidget(),
                      row.job == Job::Update ? static_cast<QWidget *>(w.update) : w.cart);
        }
    }
}
