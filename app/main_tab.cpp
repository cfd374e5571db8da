/*
 * Builds the cartridge tab and wires it up: each button calls its push slot, and the worker
 * reports progress, log lines and its outcome through signals. print_error() ends every run,
 * resetting bar and buttons and handing the board back with endJob(); followBoardUse() greys out
 * the buttons while the Update tab holds the board.
 */
#include "main_tab.h"

#include "board_use.h"
#include "console.h"
#include "famicom_thread.h"
#include "file_dialogs.h"
#include "settings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

MainTab::MainTab(QWidget *parent) : QWidget(parent)
{
    settings = new Settings(this);
    console = new Console(this);
    progressBar = new QProgressBar(this);

    cancelButton = new QPushButton(tr("Cancel"), this);
    infoButton = new QPushButton(tr("Info"), this);
    dumpButton = new QPushButton(tr("Dump"), this);
    flashButton = new QPushButton(tr("FLASH"), this);
    readRamButton = new QPushButton(tr("Read RAM"), this);
    writeRamButton = new QPushButton(tr("Write RAM"), this);

    infoButton->setToolTip(tr("Show cartridge information!"));
    dumpButton->setToolTip(tr("Dump ROM from cartridge!"));
    readRamButton->setToolTip(tr("Read SRAM from cartridge!"));
    flashButton->setToolTip(tr("Flash ROM to a writeable cartridge!"));
    writeRamButton->setToolTip(tr("Write SRAM to cartridge!"));

    buttonColumn = new QVBoxLayout;
    topRow = new QHBoxLayout;
    consoleRow = new QVBoxLayout;
    bottomRow = new QHBoxLayout;
    mainLayout = new QVBoxLayout;
    buttonColumn->addWidget(infoButton);
    buttonColumn->addWidget(dumpButton);
    buttonColumn->addWidget(flashButton);
    buttonColumn->addWidget(readRamButton);
    buttonColumn->addWidget(writeRamButton);
    topRow->addWidget(settings);
    topRow->addLayout(buttonColumn);
    consoleRow->addWidget(console);
    bottomRow->addWidget(progressBar);
    bottomRow->addWidget(cancelButton);
    mainLayout->addLayout(topRow);
    mainLayout->addLayout(consoleRow);
    mainLayout->addLayout(bottomRow);
    setLayout(mainLayout);

    connect(infoButton, SIGNAL(clicked(bool)), this, SLOT(push_info()));
    connect(dumpButton, SIGNAL(clicked(bool)), this, SLOT(push_read_rom()));
    connect(readRamButton, SIGNAL(clicked(bool)), this, SLOT(push_read_ram()));
    connect(flashButton, SIGNAL(clicked(bool)), this, SLOT(push_write_flash()));
    connect(writeRamButton, SIGNAL(clicked(bool)), this, SLOT(push_write_ram()));

    // One worker for the tab, reused for every operation; with no parent, nothing deletes it.
    thread = new FamicomThread();
    fileDialogs = &standardFileDialogs();
    mapperFolder = QCoreApplication::applicationDirPath() + "/mapper/";

    connect(thread, SIGNAL(set_progress (int, int)), this, SLOT(setProgress (int, int)));
    connect(thread, SIGNAL(error (int)), this, SLOT(print_error (int)));
    connect(thread, SIGNAL(log (QString)), this, SLOT(info (QString)));
    // Cancel goes straight to the worker; it is enabled only while this tab runs a job.
    connect(cancelButton, SIGNAL(clicked ()), thread, SLOT(canceled ()));
    connect(&boardUse(), &BoardUse::changed, this, &MainTab::followBoardUse);

    // Starts idle: empty bar, operation buttons on, Cancel off.
    setProgress(0, 1);
    setEnabledButtons(true);

    console->print(tr("Ostrel Morquil Series for GB/GBC/GBA 3.0 started."));
    console->print(tr("\r\n"));
}

void MainTab::info(QString text)
{
    console->print(text);
}

// The minimum stays 0: (3, 12) fills a quarter of the bar, and (0, 1) shows it empty.
void MainTab::setProgress(int ile, int max)
{
    progressBar->setMinimum(0);
    progressBar->setMaximum(max);
    progressBar->setValue(ile);
}

void MainTab::setEnabledButtons(bool stan)
{
    infoButton->setEnabled(stan);
    dumpButton->setEnabled(stan);
    readRamButton->setEnabled(stan);
    flashButton->setEnabled(stan);
    writeRamButton->setEnabled(stan);
    // Cancel is always the opposite of the operation buttons.
    cancelButton->setEnabled(!stan);
}

void MainTab::print_error(int err)
{
    // 0 is failure and 1 success; any other code prints no outcome line, yet ends the run the same
    // way and counts as a failure.
    if (err == 0)
        info(tr(">Operation failure."));
    else if (err == 1)
        info(tr(">Success!"));
    console->printSeparator();
    setProgress(0, 1);
    setEnabledButtons(true);
    // Does nothing unless this tab holds the board, so it cannot free the Update tab's hold.
    boardUse().endJob(BoardUse::CartridgeTab, err == 1);
}

// While the Update tab's job has the board nothing here may touch it. This tab's own runs switch
// the buttons themselves.
void MainTab::followBoardUse()
{
    const BoardUse::Holder holder = boardUse().holder();
    if (holder == BoardUse::CartridgeTab)
        return;
    // Cancel is left alone; the operation buttons are on only when nobody holds the board.
    for (QPushButton *button : {infoButton, dumpButton, readRamButton, flashButton, writeRamButton})
        button->setEnabled(holder == BoardUse::Nobody);
}
