#include "cartridge_operation.h"

#include "busy_wait.h"
#include "cart_ops.h"
#include "famicom_thread.h"
#include "script_host.h"
#include "script_natives.h"

#include <QFile>
#include <QObject>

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

int32_t gb_erase_poll(uint8_t *poll) { return cartOps.gbRead(0, poll, 1); }
int32_t gba_erase_poll(uint8_t *poll) { return gba_sram_read(0, poll, 10); }

// Waits until the chip reads 0xFF at address 0 (erase over) and logs that; false when the user
// cancelled or the board stopped answering. A poll that reads a chip still busy waits on; one that
// reads nothing can never see the erase end.
bool erase_wait(FamicomThread *worker, int32_t (*poll)(uint8_t *))
{
    uint8_t buffer[10] = {};
    busy_wait_ms(1000);
    for (;;) {
        if (poll(buffer) <= 0) {
            emit worker->log(QObject::tr("The board stopped answering during the erase."));
            return false;
        }
        if (buffer[0] == 0xFF) {
            emit worker->log(QObject::tr("Erase flash chip finish."));
            return true;
        }
        if (worker->cancelFlag.loadRelaxed() == 1)
            return false;
        busy_wait_ms(1000);
    }
}

// An entry point between its start and finish lines; the finish line comes whatever the result.
int logged_entry(HSQUIRRELVM vm, FamicomThread *worker, const QString &start, const SQChar *name,
                 int32_t size, const QString &finish)
{
    emit worker->log(start);
    const int r = call_script_function(vm, name, worker, 2, size, size);
    emit worker->log(finish);
    return r;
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
    const bool result = dump_core(vm, worker);
    sq_pop(vm, 1);
    sq_close(vm);
    return result;
}

bool dump_core(HSQUIRRELVM vm, FamicomThread *worker)
{
    const QByteArray path = QFile::encodeName(worker->scriptPath);
    const ScriptFileRun loaded = run_script_file(vm, path.constData());
    if (loaded == ScriptFileRun::Compiled)
        emit worker->log(QObject::tr("The mapper script is a compiled file; only script source is loaded."));
    if (loaded != ScriptFileRun::Ran) {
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
            // Without the erase a chip that happens to read 0xFF at address 0 would end the wait at
            // once, and the save would be programmed over its old contents.
            if (gba_flash_erase() == 0) {
                emit worker->log(QObject::tr("The board did not take the erase command; nothing was written."));
                return false;
            }
            if (!erase_wait(worker, gba_erase_poll))
                return false;
        }
        [[fallthrough]];
    case GB_WRITE_RAM:
        r = logged_entry(vm, worker, QObject::tr("Start write save..."), "save_write", worker->ramSize,
                         QObject::tr("Write save finish."));
        break;
    case GB_WRITE_FLASH:
        emit worker->log(QObject::tr("Start erase flash chip..."));
        // Programming over contents that were not erased gives a wrong ROM: a failed erase ends here.
        if (call_script_function(vm, "cpu_erase", worker, 2, worker->romSize, worker->flash16Bit) < 0)
            return false;
        if (!erase_wait(worker, gb_erase_poll))
            return false;
        r = logged_entry(vm, worker, QObject::tr("Start flash ROM..."), "cpu_flash", worker->romSize,
                         QObject::tr("Flash ROM finish."));
        break;
    default:
        return false;
    }
    return r >= 0;
}
