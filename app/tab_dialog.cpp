#include "tab_dialog.h"

#include "board_use.h"
#include "confirmation.h"
#include "console.h"
#include "famicom_thread.h"
#include "firmware_update_tab.h"
#include "main_tab.h"
#include "tab_about.h"
#include "update_thread.h"

#include <QTabWidget>
#include <QVBoxLayout>

TabDialog::TabDialog(QWidget *parent) : QDialog(parent)
{
    // Only the prefix is translated; the build date stays as the compiler wrote it.
    setWindowTitle(tr("GB Morquil 3.0 build - ") + QStringLiteral(__DATE__));

    tabWidget = new QTabWidget;
    // The pages in their fixed order; the first one is current when the window opens.
    mainTab = new MainTab();
    updateTab = new FirmwareUpdateTab();
    tabWidget->addTab(mainTab, tr("GB"));
    tabWidget->addTab(updateTab, tr("Update"));
    tabWidget->addTab(new TabAbout(), tr("About"));

    auto *mainLayout = new QVBoxLayout;
    mainLayout->addWidget(tabWidget);
    setLayout(mainLayout);

    confirmation = &standardConfirmation();
    connect(&boardUse(), &BoardUse::changed, this, &TabDialog::closeOnceTheBoardIsFree);
}

TabDialog::~TabDialog()
{
    // Reached with a job still running only when something else than a close ended the event
    // loop; an erase wait can last for ever, so the cartridge run is cancelled.
    mainTab->thread->canceled();
    waitForWorkers();
}

void TabDialog::reject()
{
    if (closing || asking)
        return;
    const BoardUse &use = boardUse();
    if (use.holder() == BoardUse::Nobody)
        return closeNow();
    // Only a cartridge write is stopped, at its next step: a read runs on, as an Escape pressed by
    // mistake must not throw away a long dump, and a firmware update can't be stopped safely half-way.
    const bool cartridgeJob = use.holder() == BoardUse::CartridgeTab;
    const bool stops = cartridgeJob && use.writes();
    if (use.writes()) {
        asking = true;
        const bool agreed = confirmation->ask(
            this, windowTitle(),
            cartridgeJob ? tr("A write to the cartridge or board is in progress; closing now can leave it "
                              "unusable. Close anyway?")
                         : tr("The board's firmware is being updated and can't be stopped part-way. Close the "
                              "window once the update has ended?"));
        asking = false;
        if (!agreed)
            return;
    }
    // The job's tab shows its outcome, which may stay on screen.
    tabWidget->setCurrentWidget(cartridgeJob ? static_cast<QWidget *>(mainTab) : updateTab);
    // The job ended while the question was open, so the close stopped nothing: a failure is the job's own.
    if (use.holder() == BoardUse::Nobody) {
        stopsTheJob = false;
        return closeAfterTheJob();
    }

    stopsTheJob = stops;
    closing = true;
    if (stopsTheJob)
        mainTab->thread->canceled();
    Console *console = cartridgeJob ? mainTab->console : updateTab->console;
    console->print(stopsTheJob ? tr("The window closes once the running job has ended; please wait...")
                               : tr("The window closes once the running job has succeeded; please wait..."));
}

// The job gives the board back in its tab's print_error, after the worker's last signal.
void TabDialog::closeOnceTheBoardIsFree()
{
    if (boardUse().holder() != BoardUse::Nobody)
        return;
    // A question about a job that is over says what is no longer true; reject() goes on once it is gone.
    if (asking)
        return confirmation->withdraw();
    if (!closing)
        return;
    closing = false;
    closeAfterTheJob();
}

// A failure that the user did not ask for stays on screen, beneath its tab's outcome line.
void TabDialog::closeAfterTheJob()
{
    if (stopsTheJob || boardUse().lastJobSucceeded())
        closeNow();
}

void TabDialog::closeNow()
{
    // With the board free, a worker that still runs has sent its outcome and only frees its memory.
    waitForWorkers();
    QDialog::reject();
}

void TabDialog::waitForWorkers()
{
    mainTab->thread->wait();
    updateTab->thread->wait();
}
