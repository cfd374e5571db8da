#include "cartridge_operation.h"

#include "busy_wait.h"
#include "cart_ops.h"
#include "famicom_thread.h"
#include "script_host.h"
#include "script_natives.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kRamTypeFlash = 1;

struct Native {
    const SQChar *name;
    SQFUNCTION function;
};

// The natives each operation offers, in registration order; empty for an operation with no script.
std::vector<Native> natives_of(int32_t operation)
{
    switch (operation) {
    case GB_READ_ROM:
    case GB_READ_RAM:
        return {{"cpu_write", cpu_write_native}, {"cpu_read", gb_cpu_read_native}};
    case GB_WRITE_FLASH:
        return {{"cpu_write", cpu_write_native}, {"rom_write", rom_write_native},
                {"rom_flash_cfg", rom_flash_cfg_native}};
    case GB_WRITE_RAM:
        return {{"cpu_write", cpu_write_native}, {"ram_write", gb_ram_write_native}};
    case GBA_READ_ROM:
        return {{"cpu_read", gba_cpu_read_native}};
    case GBA_READ_RAM:
        return {{"ram_read", gba_ram_read_native}};
    case GBA_WRITE_RAM:
        return {{"ram_write", gba_ram_write_native}, {"ram_erase", ram_erase_native}};
    default:
        return {};
    }
}

constexpr int32_t kGbRomBankSize = 0x4000;

// How a write is read back for "Verify the data after writing": through the script's own dump entry
// point over the same size, with the read native of the matching read operation.
struct VerifyRead {
    int32_t operation;
    Native reader;
    const SQChar *entry;
    int32_t FamicomThread::*size;
    // The entry point reads whole units of this size, also past the end of data of part of one.
    int32_t unit;
    // The script global that tells how many low bits of a byte the cartridge keeps (8 when the
    // script sets none; the others read as whatever the bus gives); nullptr: all eight.
    const SQChar *cellBits;
};

const VerifyRead kVerifyReads[] = {
    {GB_WRITE_FLASH, {"cpu_read", gb_cpu_read_native}, "cpu_dump", &FamicomThread::romSize, kGbRomBankSize, nullptr},
    {GB_WRITE_RAM, {"cpu_read", gb_cpu_read_native}, "save_dump", &FamicomThread::ramSize, 1, "save_cell_bits"},
    {GBA_WRITE_RAM, {"ram_read", gba_ram_read_native}, "save_dump", &FamicomThread::ramSize, 1, "save_cell_bits"},
};

// The bits of a byte that a verify compares: the low `bits` of `read`'s cells, all eight for a
// count out of range.
uint8_t compared_bits(HSQUIRRELVM vm, const VerifyRead &read)
{
    const SQInteger bits = read.cellBits ? script_global_integer(vm, read.cellBits, 8) : 8;
    return bits >= 1 && bits < 8 ? uint8_t((1u << bits) - 1) : uint8_t(0xFF);
}

// The read-back of the worker's write operation when it is to be verified, else nullptr.
const VerifyRead *verify_read_of(const FamicomThread *worker)
{
    if (!worker->checkType)
        return nullptr;
    for (const VerifyRead &v : kVerifyReads)
        if (v.operation == worker->operation)
            return &v;
    return nullptr;
}

bool canceled(const FamicomThread *worker)
{
    return worker->cancelFlag.loadRelaxed() == 1;
}

// Sleeps `ms` in short steps; false as soon as the user cancels.
bool wait_unless_canceled(const FamicomThread *worker, int ms)
{
    constexpr int kStepMs = 50;
    for (int waited = 0; waited < ms; waited += kStepMs) {
        if (canceled(worker))
            return false;
        busy_wait_ms(std::min(kStepMs, ms - waited));
    }
    return !canceled(worker);
}

int32_t gb_erase_poll(uint8_t *poll) { return cartOps.gbRead(0, poll, 1); }
int32_t gba_erase_poll(uint8_t *poll) { return gba_sram_read(0, poll, 10); }

// Waits until the chip reads 0xFF at address 0 (erase over) and logs that; false when the user
// cancelled or the board stopped answering. A poll that reads a chip still busy waits on; one that
// reads nothing can never see the erase end.
bool erase_wait(FamicomThread *worker, int32_t (*poll)(uint8_t *))
{
    uint8_t buffer[10] = {};
    if (!wait_unless_canceled(worker, 1000))
        return false;
    for (;;) {
        if (poll(buffer) <= 0) {
            emit worker->log(QObject::tr("The board stopped answering during the erase."));
            return false;
        }
        if (buffer[0] == 0xFF) {
            emit worker->log(QObject::tr("Erase flash chip finish."));
            return true;
        }
        if (!wait_unless_canceled(worker, 1000))
            return false;
    }
}

// An entry point between its start and finish lines; the finish line comes whatever the result,
// unless the run was canceled: then no entry point finished.
int logged_entry(HSQUIRRELVM vm, FamicomThread *worker, const QString &start, const SQChar *name,
                 int32_t size, const QString &finish)
{
    emit worker->log(start);
    const int r = call_script_function(vm, name, worker, 2, size, size);
    if (!canceled(worker))
        emit worker->log(finish);
    return r;
}

// Reads back what the write put on the cartridge into a fresh worker buffer (aligned for the
// board's uncached reads) with room for whole units, after keeping the written data aside, and
// records in verifyMismatchAt where the two first differ in the bits the cartridge keeps (bytes the
// read-back did not deliver count as different). False when the read-back itself failed.
bool verify_write(HSQUIRRELVM vm, FamicomThread *worker, const VerifyRead &read)
{
    const int32_t size = worker->*read.size;
    const std::vector<uint8_t> written(worker->buffer, worker->buffer + size);
    const int64_t room = (int64_t(size) + read.unit - 1) / read.unit * read.unit;
    if (room > std::numeric_limits<int32_t>::max() || !worker->allocateBuffer(int32_t(room))) {
        emit worker->log(FamicomThread::tr("Can not allocate a data buffer of %1 bytes.").arg(room));
        return false;
    }
    worker->position = 0;
    emit worker->log(QObject::tr("Start verify..."));
    if (call_script_function(vm, read.entry, worker, 2, size, size) < 0)
        return false;
    const uint8_t kept = compared_bits(vm, read);
    const int32_t delivered = std::min(worker->position, size);
    const auto differs = std::mismatch(written.begin(), written.begin() + delivered, worker->buffer,
                                       [kept](uint8_t a, uint8_t b) { return ((a ^ b) & kept) == 0; });
    if (differs.first != written.begin() + delivered)
        worker->verifyMismatchAt = differs.first - written.begin();
    else if (delivered < size)
        worker->verifyMismatchAt = delivered;
    return true;
}

} // namespace

bool script_dump_execute(FamicomThread *worker)
{
    const std::vector<Native> natives = natives_of(worker->operation);
    if (natives.empty()) {
        emit worker->log(QObject::tr("Unknow operate!"));
        return false;
    }
    HSQUIRRELVM vm = create_script_vm(worker);
    if (!vm) {
        emit worker->log(QObject::tr("Can not create the script VM."));
        return false;
    }
    for (const Native &native : natives)
        register_native(vm, native.name, native.function);
    if (const VerifyRead *read = verify_read_of(worker))
        register_native(vm, read->reader.name, read->reader.function);
    const bool result = dump_core(vm, worker);
    close_script_vm(vm);
    return result;
}

bool dump_core(HSQUIRRELVM vm, FamicomThread *worker)
{
    const QByteArray path = QFile::encodeName(worker->scriptPath);
    const ScriptFileRun loaded = run_script_file(vm, path.constData());
    if (loaded == ScriptFileRun::Compiled)
        emit worker->log(QObject::tr("The mapper script is a compiled file; only script source is loaded."));
    if (loaded == ScriptFileRun::TooDeep)
        emit worker->log(QObject::tr("The mapper script nests too deep to be compiled."));
    if (loaded != ScriptFileRun::Ran) {
        if (!canceled(worker))
            emit worker->log(QObject::tr("dump core script error\n"));
        return false;
    }

    int r = -1;
    switch (worker->operation) {
    case GBA_READ_ROM:
    case GB_READ_ROM:
        r = logged_entry(vm, worker, QObject::tr("Start dump rom..."), "cpu_dump", worker->romSize,
                         QObject::tr("Dump rom finish."));
        break;
    case GB_READ_RAM:
    case GBA_READ_RAM:
        r = logged_entry(vm, worker, QObject::tr("Start dump save..."), "save_dump", worker->ramSize,
                         QObject::tr("Dump save finish."));
        break;
    case GBA_WRITE_RAM:
        if (worker->ramType == kRamTypeFlash) {
            emit worker->log(QObject::tr("Start erase flash chip..."));
            worker->eraseUnderway = true;
            // Without the erase a chip that happens to read 0xFF at address 0 would end the wait at
            // once, and the save would be programmed over its old contents.
            if (gba_flash_erase() == 0) {
                emit worker->log(QObject::tr("The board did not take the erase command; nothing was written."));
                return false;
            }
            if (!erase_wait(worker, gba_erase_poll))
                return false;
            worker->eraseUnderway = false;
        }
        [[fallthrough]];
    case GB_WRITE_RAM:
        r = logged_entry(vm, worker, QObject::tr("Start write save..."), "save_write", worker->ramSize,
                         QObject::tr("Write save finish."));
        break;
    case GB_WRITE_FLASH:
        emit worker->log(QObject::tr("Start erase flash chip..."));
        worker->eraseUnderway = true;
        // Programming over contents that were not erased gives a wrong ROM: a failed erase ends here.
        if (call_script_function(vm, "cpu_erase", worker, 2, worker->romSize, worker->flash16Bit) < 0)
            return false;
        if (!erase_wait(worker, gb_erase_poll))
            return false;
        worker->eraseUnderway = false;
        r = logged_entry(vm, worker, QObject::tr("Start flash ROM..."), "cpu_flash", worker->romSize,
                         QObject::tr("Flash ROM finish."));
        break;
    default:
        return false;
    }
    if (r < 0)
        return false;
    const VerifyRead *read = verify_read_of(worker);
    return !read || worker->shortWrite || verify_write(vm, worker, *read);
}
