// The Dump, Read RAM, FLASH and Write RAM buttons: file dialog, board mode, script check, worker start.
#include "main_tab.h"

#include "board_use.h"
#include "cart_ops.h"
#include "console.h"
#include "famicom_thread.h"
#include "file_dialogs.h"
#include "settings.h"

#include <QFile>
#include <QFileInfo>

struct OperationButton {
    bool saveDialog; // the save dialog for a file to write, else the open dialog
    const char *caption;
    const char *gbFilter;
    const char *gbaFilter;
    int32_t gbOperation;
    int32_t gbaOperation;
    const char *startLine;
};

namespace {

const OperationButton dumpStart = {
    true, QT_TRANSLATE_NOOP("MainTab", "Read ROM to..."), QT_TRANSLATE_NOOP("MainTab", "GB/GBC Rom (*.gb *.gbc)"),
    QT_TRANSLATE_NOOP("MainTab", "GBA Rom (*.gba)"), GB_READ_ROM, GBA_READ_ROM,
    QT_TRANSLATE_NOOP("MainTab", "Reading data from ROM to file:")};
const OperationButton readRamStart = {
    true, QT_TRANSLATE_NOOP("MainTab", "Read save to..."), QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)"),
    QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)"), GB_READ_RAM, GBA_READ_RAM,
    QT_TRANSLATE_NOOP("MainTab", "Reading data from save to file:")};
const OperationButton writeRamStart = {
    false, QT_TRANSLATE_NOOP("MainTab", "Get Save File."), QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)"),
    QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)"), GB_WRITE_RAM, GBA_WRITE_RAM,
    QT_TRANSLATE_NOOP("MainTab", "Writing save to cartridge from file:")};
const OperationButton flashStart = {
    false, QT_TRANSLATE_NOOP("MainTab", "Get ROM File."), QT_TRANSLATE_NOOP("MainTab", "GB/GBC ROM (*.gb *.gbc)"),
    QT_TRANSLATE_NOOP("MainTab", "GBA ROM (*.gba)"), GB_WRITE_FLASH, GBA_WRITE_FLASH,
    QT_TRANSLATE_NOOP("MainTab", "Writing rom to cartridge from file:")};

// CFI reply of a chip whose data come 16 bits wide: one entry in every second byte.
constexpr int kCfiQ = 0x20, kCfiR = 0x22, kCfiY = 0x24, kCfiSizeCode = 0x4E;
// The chip sizes a GB flash cartridge can hold, as CFI size codes (2^n bytes): 32 KiB to 128 MiB.
constexpr int kSmallestSizeCode = 15, kLargestSizeCode = 27;

} // namespace

void MainTab::push_read_rom() { startOperation(dumpStart); }
void MainTab::push_read_ram() { startOperation(readRamStart); }
void MainTab::push_write_flash() { startOperation(flashStart); }
void MainTab::push_write_ram() { startOperation(writeRamStart); }

void MainTab::startOperation(const OperationButton &button)
{
    const QString filter = tr(settings->sysType == SYSTYPE_GBA ? button.gbaFilter : button.gbFilter);
    const QString caption = tr(button.caption);
    const QString fileName = button.saveDialog ? fileDialogs->getSaveFileName(this, caption, ".", filter)
                                               : fileDialogs->getOpenFileName(this, caption, ".", filter);
    // Taken only now: the Update tab may have started while the dialog was open. A file to read
    // is one to put on the cartridge.
    if (!boardUse().take(BoardUse::CartridgeTab, !button.saveDialog)) {
        info(tr("The board is busy with another job."));
        return;
    }
    // A run past its outcome touches neither the board nor these fields, so this wait is short.
    thread->wait();
    if (!setupThread(fileName)) {
        boardUse().release(BoardUse::CartridgeTab);
        return;
    }

    const bool gba = settings->sysType == SYSTYPE_GBA;
    thread->operation = gba ? button.gbaOperation : button.gbOperation;
    if (thread->operation == GB_WRITE_FLASH) {
        thread->flashChipSize = probeFlashChip();
        // Written past its end, the image would wrap around onto its own start.
        if (thread->flashChipSize != 0 && QFileInfo(fileName).size() > thread->flashChipSize) {
            info(tr("The image is larger than the flash chip (%1 KB); nothing was erased.")
                     .arg(thread->flashChipSize / 1024));
            console->printSeparator();
            boardUse().release(BoardUse::CartridgeTab);
            return;
        }
    }

    setEnabledButtons(false);
    thread->start(QThread::NormalPriority);
    info(tr(button.startLine) + "\n" + fileName);
}

bool MainTab::setupThread(QString fileName)
{
    // The script's path is not translated: a translation file must not choose what code runs.
    QString path = mapperFolder;
    int32_t result;
    if (settings->sysType == SYSTYPE_GBA) {
        path += "gba.nut";
        result = gba_mode_init();
    } else {
        path += settings->getMbcScript();
        result = gb_mode_init();
    }
    if (result == 0) {
        info(tr("Initialize device error."));
        return false;
    }
    if (!QFile::exists(path)) {
        info(tr("Not exists script file :"));
        info(path);
        console->printSeparator();
        return false;
    }
    if (fileName.isEmpty())
        return false;

    thread->scriptPath = path;
    thread->fileName = fileName;
    if (settings->sysType == SYSTYPE_GBA) {
        thread->romSize = settings->gbaRomSize;
        thread->ramSize = settings->gbaRamSize;
        thread->ramType = settings->gbaRamType;
    } else {
        thread->romSize = settings->gbRomSize;
        thread->ramSize = settings->gbRamSize;
    }
    thread->checkType = settings->checkType;
    return true;
}

// Asks the GB flash chip for its CFI table: a chip that answers 16 bits wide gets 16-bit writes.
// Returns the chip's size in bytes when its answer gave one, else 0.
int32_t MainTab::probeFlashChip()
{
    const int32_t queryAddress = 0x00AA, queryCommand = 0x98;
    const int32_t resetAddress = 0x0000, resetCommand = 0xF0;
    uint8_t reply[128] = {};
    cartOps.gbWriteList(&queryAddress, &queryCommand, 1);
    const int32_t read = cartOps.gbRead(0x0000, reply, sizeof reply);
    cartOps.gbWriteList(&resetAddress, &resetCommand, 1);

    thread->flash16Bit = 0;
    if (read > 0 && reply[kCfiQ] == 'Q' && reply[kCfiR] == 'R' && reply[kCfiY] == 'Y') {
        thread->flash16Bit = 1;
        info(tr("Flash chip is 16bit width"));
        const int sizeCode = reply[kCfiSizeCode];
        if (sizeCode >= kSmallestSizeCode && sizeCode <= kLargestSizeCode) {
            const int32_t size = int32_t(1) << sizeCode;
            info(tr("Flash chip size is :") + QString::number(size / 1024) + tr("KB"));
            return size;
        }
    } else {
        info(tr("Flash chip is 8bit width"));
    }
    return 0;
}
