#include "famicom_thread.h"

#include "board_detection.h"
#include "cart_ops.h"
#include "cartridge_operation.h"
#include "msc_transport.h"
#include "transfer_cipher.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>

#include <limits>

namespace {

constexpr int32_t kRamTypeFlash = 1;
constexpr int32_t kRamTypeEeprom = 2;
// Board reads bypass the page cache and land straight in the buffer: whole pages, page aligned.
constexpr size_t kBufferAlignment = 4096;

size_t mapped_size(int32_t size)
{
    const size_t pages = (static_cast<size_t>(size) + kBufferAlignment - 1) / kBufferAlignment;
    return (pages ? pages : 1) * kBufferAlignment;
}

bool is_read_operation(int32_t operation)
{
    return operation == GB_READ_ROM || operation == GB_READ_RAM || operation == GBA_READ_ROM ||
           operation == GBA_READ_RAM;
}

bool is_write_operation(int32_t operation)
{
    return operation == GB_WRITE_FLASH || operation == GB_WRITE_RAM || operation == GBA_WRITE_FLASH ||
           operation == GBA_WRITE_RAM;
}

// The GBA save handler set for a save type and size; -1 keeps the SRAM pair of the mode init.
int32_t save_handler_set(int32_t ramType, int32_t ramSize)
{
    if (ramType == 0)
        return SAVE_SRAM;
    if (ramType == kRamTypeFlash && ramSize == 0x10000)
        return SAVE_FLASH_64K;
    if (ramType == kRamTypeFlash && ramSize == 0x20000)
        return SAVE_FLASH_128K;
    if (ramType == kRamTypeEeprom && ramSize == 0x200)
        return SAVE_EEPROM_512;
    if (ramType == kRamTypeEeprom && ramSize == 0x2000)
        return SAVE_EEPROM_8K;
    return -1;
}

std::string local_path(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

void FamicomThread::canceled()
{
    cancelFlag.storeRelaxed(1);
    scriptStop.wake();
}

bool FamicomThread::allocateBuffer(int32_t size)
{
    releaseBuffer();
    if (size < 0)
        return false;
    // Fresh anonymous pages are zero-filled, so bytes that no native filled never carry stale
    // memory into a file; populating them now spares a page fault per page during the reads.
    void *memory = mmap(nullptr, mapped_size(size), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    buffer = static_cast<uint8_t *>(memory);
    bufferSize = size;
    return true;
}

void FamicomThread::releaseBuffer()
{
    if (buffer)
        munmap(buffer, mapped_size(bufferSize));
    buffer = nullptr;
    bufferSize = 0;
}

void FamicomThread::finish(int outcome)
{
    emit set_progress(1, 1);
    emit error(outcome);
    releaseBuffer();
}

void FamicomThread::fail(const QString &line)
{
    emit log(line);
    finish(0);
}

void FamicomThread::run()
{
    cancelFlag.storeRelaxed(0);
    position = 0;
    buffer = nullptr;
    bufferSize = 0;
    shortRead = false;
    shortWrite = false;
    eraseUnderway = false;
    verifyMismatchAt = -1;

    // A dump into a FIFO or a device node is refused before the board does any work for it.
    const QFileInfo chosen(fileName);
    if (is_read_operation(operation) && chosen.exists() && !chosen.isFile())
        return fail(tr("The chosen file is not a regular file; nothing was saved."));

    if (!detect_device())
        return fail(tr("Can not found device."));
    // A bootloader answers no cartridge command: a dump would save bytes that came from nowhere.
    if (deviceInfo.inBootloader)
        return fail(tr("The board is in its bootloader: update its firmware on the Update tab first."));

    const bool gba = operation >= GBA_READ_ROM;
    if ((gba ? gba_mode_init() : gb_mode_init()) == 0)
        return fail(tr("Initialize device error."));
    if (gba) {
        const int32_t set = save_handler_set(ramType, ramSize);
        if (set >= 0)
            gba_select_save_handlers(set);
    }

    int32_t size = 0;
    switch (operation) {
    case GB_READ_ROM:
    case GBA_READ_ROM:
        size = romSize;
        break;
    case GB_READ_RAM:
    case GB_WRITE_RAM:
    case GBA_READ_RAM:
    case GBA_WRITE_RAM:
        size = ramSize;
        break;
    case GB_WRITE_FLASH:
    case GBA_WRITE_FLASH: {
        const qint64 fileSize = QFileInfo(fileName).size();
        // An image that is empty, missing or too large for the board's 32-bit sizes is refused
        // here, before the cartridge gets erased for it.
        if (fileSize <= 0 || fileSize > std::numeric_limits<int32_t>::max()) {
            emit log(tr("Read file :") + fileName);
            return fail(tr("Read File error."));
        }
        size = static_cast<int32_t>(fileSize);
        romSize = size;
        // Written past the chip's end, the image would wrap around onto its own start.
        if (operation == GB_WRITE_FLASH && flashChipSize > 0 && size > flashChipSize) {
            return fail(tr("The image is larger than the flash chip (%1 KB); nothing was erased.")
                            .arg(flashChipSize / 1024));
        }
        // Every chunk would travel enciphered with a key the board does not hold, and be programmed
        // wrong; refused before the script gets to erase the chip.
        if (operation == GB_WRITE_FLASH && !board_id_known())
            return fail(tr("Can not read the board id; nothing was erased."));
        uint8_t key[16] = {};
        get_board_id(key, sizeof key);
        set_transfer_key(key);
        break;
    }
    default:
        break;
    }
    if (!allocateBuffer(size))
        return fail(tr("Can not allocate a data buffer of %1 bytes.").arg(size));

    if (is_write_operation(operation)) {
        emit log(tr("Read file :") + fileName);
        if (read_file_at(local_path(fileName), buffer, static_cast<uint32_t>(size), 0) != size)
            return fail(tr("Read File error."));
        emit log(tr("Read ") + QString::number(size) + tr(" Bytes"));
    }

    const bool scriptDone = script_dump_execute(this);
    const QString partialLine =
        operation == GB_WRITE_FLASH
            ? tr("The board took fewer bytes than asked; the cartridge may hold a partial ROM.")
            : tr("The board took fewer bytes than asked; the cartridge may hold a partial save.");
    // Whatever the script got to, a canceled run keeps nothing of it. A canceled write says what the
    // cartridge may hold now; the board's own shortfall, when there was one, comes first.
    if (cancelFlag.loadRelaxed() == 1) {
        emit log(tr("Canceled."));
        if (is_read_operation(operation))
            return fail(tr("nothing was saved."));
        if (shortWrite)
            return fail(partialLine);
        if (eraseUnderway)
            return fail(tr("The write was canceled during the erase: the chip may be erased and holds "
                           "nothing of the file."));
        return fail(operation == GB_WRITE_FLASH
                        ? tr("The write was canceled: the cartridge may hold part of the new ROM.")
                        : tr("The write was canceled: the cartridge may hold part of the new save."));
    }
    // A read that failed stopped the script with the native's words; the run ends saying what that
    // means for the file, as for a read that fell short.
    if (is_read_operation(operation) && shortRead)
        return fail(tr("The board delivered fewer bytes than asked; nothing was saved."));
    if (!scriptDone)
        return fail(tr("script_dump_execute error."));
    if (shortWrite)
        return fail(partialLine);
    if (verifyMismatchAt >= 0) {
        return fail(tr("Verify failed at 0x%1: the cartridge holds other bytes than the file.")
                        .arg(QString::number(verifyMismatchAt, 16).toUpper()));
    }
    if (checkType && is_write_operation(operation))
        emit log(tr("Verify OK."));

    if (is_read_operation(operation)) {
        // Bytes that no read filled would be saved as zeros: only the script knows why it stopped short.
        if (position < size)
            return fail(tr("The script read %1 of %2 bytes; nothing was saved.").arg(position).arg(size));
        if (write_file_whole(local_path(fileName), buffer, static_cast<uint32_t>(size)) != size) {
            const QString reason = qt_error_string(errno);
            emit log(tr("Save file error."));
            return fail(tr("%1: %2").arg(fileName, reason));
        }
    }
    finish(1);
}
