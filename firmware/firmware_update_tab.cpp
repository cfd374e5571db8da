/*
 * Builds the Update page and runs firmware updates on one UpdateThread. A click first claims the
 * board through the shared BoardUse arbiter and only then starts the thread. The thread reports
 * back through its log, set_progress and error signals. The error signal ends a run: print_error
 * re-enables the button and hands the board back with endJob. While some other holder has the
 * board, followBoardUse keeps the button disabled.
 */
#include "firmware_update_tab.h"

#include "board_use.h"
#include "console.h"
#include "update_thread.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FirmwareUpdateTab::FirmwareUpdateTab(QWidget *parent) : QWidget(parent)
{
    console = new Console(this);
    progressBar = new QProgressBar(this);
    updateButton = new QPushButton(tr("Update Firmware"), this);

    buttonLayout = new QVBoxLayout;
    consoleLayout = new QVBoxLayout;
    progressLayout = new QHBoxLayout;
    mainLayout = new QVBoxLayout;
    buttonLayout->addWidget(updateButton);
    consoleLayout->addWidget(console);
    progressLayout->addWidget(progressBar);
    mainLayout->addLayout(buttonLayout, 0);
    mainLayout->addLayout(consoleLayout, 0);
    mainLayout->addLayout(progressLayout, 0);
    setLayout(mainLayout);

    connect(updateButton, SIGNAL(clicked(bool)), this, SLOT(push_update()));

    thread = new UpdateThread;
    // The worker emits these signals from its own thread. The thread object belongs to the GUI
    // thread, so these automatic connections run the slots there, and the console and progress bar
    // are only touched from the GUI thread.
    connect(thread, SIGNAL(set_progress (int, int)), this, SLOT(setProgress (int, int)));
    connect(thread, SIGNAL(error (int)), this, SLOT(print_error (int)));
    connect(thread, SIGNAL(log (QString)), this, SLOT(info (QString)));
    connect(&boardUse(), &BoardUse::changed, this, &FirmwareUpdateTab::followBoardUse);

    // Maximum 1 with value 0 shows an empty bar; a maximum of 0 would show the busy indicator
    // instead.
    setProgress(0, 1);

    console->print(tr("First turn off anti-virus software."));
    console->print(tr("Next press \"Update Firmware\" to update firmware."));
    console->print(tr("\r\n"));
}

void FirmwareUpdateTab::push_update()
{
    // take fails while another job holds the board; then nothing starts and the button is left as
    // it is.
    if (!boardUse().take(BoardUse::UpdateTab, true))
        return;
    // A run past its outcome touches the board no more, so this wait is short.
    thread->wait();
    // The button stays disabled until print_error, which every finished run reaches, turns it back
    // on.
    updateButton->setEnabled(false);
    thread->start(QThread::NormalPriority);
    console->print(tr("Starting update firmware , pelase wait..."));
}

void FirmwareUpdateTab::info(QString text)
{
    console->print(text);
}

void FirmwareUpdateTab::setEnabledButtons(bool stan)
{
    updateButton->setEnabled(stan);
}

void FirmwareUpdateTab::setProgress(int ile, int max)
{
    progressBar->setMinimum(0);
    progressBar->setMaximum(max);
    progressBar->setValue(ile);
}

void FirmwareUpdateTab::print_error(int err)
{
    // err is the run's outcome: 0 means failure, 1 means success. Any other value prints no
    // verdict but still ends the run below.
    if (err == 0)
        console->print(tr(">Operation failure."));
    else if (err == 1)
        console->print(tr(">Success!"));
    console->printSeparator();
    setProgress(0, 1);
    updateButton->setEnabled(true);
    // Releases the board; the second argument tells BoardUse whether the update succeeded.
    boardUse().endJob(BoardUse::UpdateTab, err == 1);
}

// While the cartridge tab's job has the board no update may start.
void FirmwareUpdateTab::followBoardUse()
{
    const BoardUse::Holder holder = boardUse().holder();
    // While the update itself holds the board the button is left alone: push_update disabled it
    // and print_error re-enables it.
    if (holder != BoardUse::UpdateTab)
        updateButton->setEnabled(holder == BoardUse::Nobody);
}
