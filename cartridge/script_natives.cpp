#include "script_natives.h"

#include "cart_ops.h"
#include "famicom_thread.h"
#include "script_host.h"

#include <algorithm>
#include <cstdint>

const SQChar *const kOutsideBufferError = "transfer outside the data buffer";
const SQChar *const kCanceledError = "canceled";

namespace {

constexpr uint32_t kGbaReadCap = 0x100000;

// Script integers are 64-bit in this library build; the board's interface is 32-bit.
int64_t low32(SQInteger v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int64_t low16(SQInteger v) { return v & 0xFFFF; }
int64_t gb_ram_address(SQInteger v) { return (v & 0x5FFF) | 0xA000; }
int64_t gba_read_length(SQInteger v)
{
    const uint32_t length = static_cast<uint32_t>(v);
    return length > kGbaReadCap ? kGbaReadCap : length;
}

// Once the user cancelled, every native fails before it touches the board, so that a script that
// calls any ends at its next call, with an error it may catch but not get past.
bool cancel_requested(HSQUIRRELVM vm)
{
    const auto *worker = static_cast<const FamicomThread *>(sq_getforeignptr(vm));
    return worker && worker->cancelFlag.loadRelaxed() == 1;
}

// Argument rules shared by the natives: count, then integers from position 3 on (each tested and
// read before the next), then the context.
SQInteger take_args(HSQUIRRELVM vm, SQInteger minTop, int intCount, SQInteger *values,
                    FamicomThread **worker)
{
    if (sq_gettop(vm) < minTop)
        return sq_throwerror(vm, "argument number error");
    for (int i = 0; i < intCount; ++i) {
        if (sq_gettype(vm, 3 + i) != OT_INTEGER)
            return sq_throwerror(vm, "argument type error");
        sq_getinteger(vm, 3 + i, &values[i]);
    }
    return get_context_arg(vm, worker);
}

struct TransferRule {
    CartReadFn CartOps::*slot; // readers and writers share one signature
    int64_t (*address)(SQInteger);
    int64_t (*length)(SQInteger);
    bool isRead;                  // reads advance by what arrived, writes by the length
    int32_t FamicomThread::*total; // progress total
    // A read that delivered nothing fails the call with this text; a write that fell short only
    // marks the run (nullptr).
    const SQChar *nothingRead;
};

const SQChar *const kDumpFileUnread = "cpu_read: the board's DUMP.ROM file could not be read";

const TransferRule kGbCpuRead{&CartOps::gbRead, low16, low16, true, &FamicomThread::romSize, kDumpFileUnread};
const TransferRule kGbaCpuRead{&CartOps::gbaRomRead, low32, gba_read_length, true, &FamicomThread::romSize,
                               kDumpFileUnread};
const TransferRule kRomWrite{&CartOps::gbRomWrite, low16, low16, false, &FamicomThread::romSize, nullptr};
const TransferRule kGbRamWrite{&CartOps::gbRamWrite, gb_ram_address, low16, false, &FamicomThread::ramSize, nullptr};
const TransferRule kGbaRamRead{&CartOps::gbaSaveRead, low32, low32, true, &FamicomThread::ramSize,
                               "ram_read: the board's save data could not be read"};
const TransferRule kGbaRamWrite{&CartOps::gbaSaveWrite, low32, low32, false, &FamicomThread::ramSize, nullptr};

SQInteger transfer(HSQUIRRELVM vm, const TransferRule &rule)
{
    if (cancel_requested(vm))
        return sq_throwerror(vm, kCanceledError);
    SQInteger args[2];
    FamicomThread *worker = nullptr;
    const SQInteger r = take_args(vm, 4, 2, args, &worker);
    if (r < 0)
        return r;
    const int64_t address = rule.address(args[0]);
    const int64_t length = rule.length(args[1]);
    const int64_t position = worker->position;
    if (length < 0 || position < 0 || position + length > worker->bufferSize)
        return sq_throwerror(vm, kOutsideBufferError);

    const int32_t n = (cartOps.*rule.slot)(static_cast<int32_t>(address), worker->buffer + position,
                                           static_cast<uint32_t>(length));
    // Fewer bytes than asked is no error for the script, which goes on; it marks the run instead.
    // Nothing read at all is a failed read, which the script hears of in its own words.
    if (n < length)
        (rule.isRead ? worker->shortRead : worker->shortWrite) = true;
    if (rule.nothingRead && length > 0 && n <= 0)
        return sq_throwerror(vm, rule.nothingRead);
    if (rule.isRead) {
        // A handler never reports more than asked; if one did, keep the position inside the buffer.
        worker->position += n < 0 ? 0 : (n > length ? static_cast<int32_t>(length) : n);
    } else {
        worker->position += static_cast<int32_t>(length);
    }
    // A script that reads whole banks past the end of a short image goes no further than full.
    emit worker->set_progress(std::min(worker->position, worker->*rule.total), worker->*rule.total);
    return 0;
}

} // namespace

SQInteger gb_cpu_read_native(HSQUIRRELVM vm) { return transfer(vm, kGbCpuRead); }
SQInteger gba_cpu_read_native(HSQUIRRELVM vm) { return transfer(vm, kGbaCpuRead); }
SQInteger rom_write_native(HSQUIRRELVM vm) { return transfer(vm, kRomWrite); }
SQInteger gb_ram_write_native(HSQUIRRELVM vm) { return transfer(vm, kGbRamWrite); }
SQInteger gba_ram_read_native(HSQUIRRELVM vm) { return transfer(vm, kGbaRamRead); }
SQInteger gba_ram_write_native(HSQUIRRELVM vm) { return transfer(vm, kGbaRamWrite); }

SQInteger cpu_write_native(HSQUIRRELVM vm)
{
    constexpr uint32_t kMaxPairs = 8;
    if (cancel_requested(vm))
        return sq_throwerror(vm, kCanceledError);
    const SQInteger top = sq_gettop(vm);
    if (top < 4)
        return sq_throwerror(vm, "argument number error");
    int32_t addresses[kMaxPairs] = {};
    int32_t values[kMaxPairs] = {};
    uint32_t k = 0;
    // The context at position 2 is not looked at; a trailing address without a value is ignored.
    for (SQInteger p = 3; p < top && k < kMaxPairs; p += 2, ++k) {
        SQInteger address = 0;
        SQInteger value = 0;
        if (sq_gettype(vm, p) != OT_INTEGER)
            return sq_throwerror(vm, "argument type error");
        sq_getinteger(vm, p, &address);
        if (sq_gettype(vm, p + 1) != OT_INTEGER)
            return sq_throwerror(vm, "argument type error");
        sq_getinteger(vm, p + 1, &value);
        addresses[k] = static_cast<int32_t>(low32(address));
        values[k] = static_cast<int32_t>(low32(value));
    }
    if (cartOps.gbWriteList(addresses, values, k) == 0)
        return sq_throwerror(vm, "cpu_write: the board did not take the bus writes");
    return 0;
}

SQInteger rom_flash_cfg_native(HSQUIRRELVM vm)
{
    if (cancel_requested(vm))
        return sq_throwerror(vm, kCanceledError);
    SQInteger mode = 0;
    FamicomThread *worker = nullptr;
    const SQInteger r = take_args(vm, 3, 1, &mode, &worker);
    if (r < 0)
        return r;
    gb_select_rom_write(static_cast<int32_t>(mode & 1));
    return 0;
}

SQInteger ram_erase_native(HSQUIRRELVM vm)
{
    if (cancel_requested(vm))
        return sq_throwerror(vm, kCanceledError);
    if (sq_gettop(vm) < 1)
        return sq_throwerror(vm, "argument number error");
    // As cpu_write: a command the board did not take fails the call, so a script never programs
    // over a chip that was not erased.
    if (gba_flash_erase() == 0)
        return sq_throwerror(vm, "ram_erase: the board did not take the erase command");
    return 0;
}
