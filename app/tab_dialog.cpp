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
    // loop; an erase wait can last for ever, so the cartridge run is cancelled as on a close.
    mainTab->thread->canceled();
    waitForWorkers();
}

void TabDialog::reject()
{
    if (closing)
        return;
    const BoardUse &use = boardUse();
    if (use.holder() != BoardUse::Nobody && use.writes() &&
        !confirmation->ask(this, windowTitle(),
                           tr("A write to the cartridge or board is in progress; closing now can leave it "
                              "unusable. Close anyway?")))
        return;
    // The job may have ended while the question was open.
    if (use.holder() == BoardUse::Nobody)
        return closeNow();

    closing = true;
    Console *console = updateTab->console;
    QWidget *page = updateTab;
    if (use.holder() == BoardUse::CartridgeTab) {
        // Only a flash erase wait looks at the flag; any other run goes on to its end. A firmware
        // update can't be stopped safely half-way at all.
        mainTab->thread->canceled();
        console = mainTab->console;
        page = mainTab;
    }
    tabWidget->setCurrentWidget(page);
    console->print(tr("The window closes once the running job has ended; please wait..."));
}

// The job gives the board back in its tab's print_error, after the worker's last signal.
void TabDialog::closeOnceTheBoardIsFree()
{
    if (!closing || boardUse().holder() != BoardUse::Nobody)
        return;
    closing = false;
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
