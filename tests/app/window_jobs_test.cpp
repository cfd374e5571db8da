// Both tabs in one window against the in-process board: one job on the board at a time.
#include "tab_dialog.h"

#include "board_detection.h"
#include "board_use.h"
#include "console.h"
#include "console_lines.h"
#include "famicom_thread.h"
#include "firmware_update_tab.h"
#include "in_process_board.h"
#include "main_tab.h"
#include "scripted_file_dialogs.h"
#include "temp_dir.h"
#include "update_thread.h"

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {


// The window with an in-process board that holds a 32 KiB MBC5 cartridge, and a board firmware
// that an update replaces. The board outlives the window, which waits for its workers.
struct Window {
    Window()
    {
        UpdateWaits waits;
        waits.rebootTickMs = 20;
        waits.firstEraseMs = 0;
        waits.pageStepMs = 0;
        set_update_waits(waits);

        cart = qobject_cast<MainTab *>(dialog.tabWidget->widget(0));
        update = qobject_cast<FirmwareUpdateTab *>(dialog.tabWidget->widget(1));
        cart->fileDialogs = &dialogs;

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
    ~Window() { set_update_waits(UpdateWaits()); }

    void control(const std::string &line) { EXPECT_EQ(board.sim().control(line), "ok") << line; }
    QString file(const std::string &name) const { return QString::fromStdString(files.file(name)); }
    QList<QPushButton *> cartButtons() const
    {
        return {cart->infoButton, cart->dumpButton, cart->readRamButton, cart->flashButton, cart->writeRamButton};
    }

    TempDir files;
    InProcessBoard board;
    ScriptedFileDialogs dialogs;
    TabDialog dialog;
    MainTab *cart;
    FirmwareUpdateTab *update;
};

enum class Job { Update, Dump, Flash };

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
    }
}

// Calls `onLine` in the GUI thread for each log line of the job's worker, as the line's tab gets it.
QMetaObject::Connection onEachLine(Window &w, Job job, const std::function<void(const QString &)> &onLine)
{
    if (job == Job::Update)
        return QObject::connect(w.update->thread, &UpdateThread::log, &w.dialog, onLine);
    return QObject::connect(w.cart->thread, &FamicomThread::log, &w.dialog, onLine);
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
