/*
 * Gives each script VM test a Squirrel VM bound to a FamicomThread worker whose cartridge hooks in
 * cartOps are fakes. The fakes record every call in the global fakeCart and fill read buffers with
 * 0xA5. SetUp resets fakeCart, installs the hooks, points the worker at the fixture's data vector
 * with fixed ROM and RAM sizes, collects the worker's log and progress signals, and only then
 * creates the VM. TearDown closes the VM and clears cartOps. A test calls registerNatives for the
 * operation it exercises, then run with its script.
 */
#include "script_vm_fixture.h"

#include "script_natives.h"

#include <cstring>

// Global rather than a fixture member because the hook lambdas in SetUp capture nothing; SetUp
// resets it before each test.
FakeCart fakeCart;

namespace {

int32_t fake_read(const char *slot, int32_t address, uint8_t *buffer, uint32_t length)
{
    fakeCart.calls.push_back({slot, address, length, buffer});
    // A negative readResult reports the full length; otherwise readResult is reported as is. For
    // example, readResult 4 with length 16 fills 4 bytes and returns 4, while readResult 32 with
    // length 16 fills 16 bytes and returns 32.
    const uint32_t n = fakeCart.readResult < 0 ? length : static_cast<uint32_t>(fakeCart.readResult);
    std::memset(buffer, 0xA5, n < length ? n : length);
    return static_cast<int32_t>(n);
}

int32_t fake_write(const char *slot, int32_t address, const uint8_t *data, uint32_t length)
{
    // Only the pointer is stored, so a test may look through it only while the caller's data is
    // still alive.
    fakeCart.calls.push_back({slot, address, length, data});
    return fakeCart.writeResult < 0 ? static_cast<int32_t>(length) : fakeCart.writeResult;
}

} // namespace

void ScriptVmTest::SetUp()
{
    fakeCart = FakeCart{};
    cartOps.gbRead = [](int32_t a, uint8_t *b, uint32_t n) { return fake_read("gbRead", a, b, n); };
    cartOps.gbaRomRead = [](int32_t a, uint8_t *b, uint32_t n) { return fake_read("gbaRomRead", a, b, n); };
    cartOps.gbaSaveRead = [](int32_t a, uint8_t *b, uint32_t n) { return fake_read("gbaSaveRead", a, b, n); };
    cartOps.gbRamWrite = [](int32_t a, uint8_t *d, uint32_t n) { return fake_write("gbRamWrite", a, d, n); };
    cartOps.gbRomWrite = [](int32_t a, uint8_t *d, uint32_t n) { return fake_write("gbRomWrite", a, d, n); };
    cartOps.gbaSaveWrite = [](int32_t a, uint8_t *d, uint32_t n) { return fake_write("gbaSaveWrite", a, d, n); };
    // Addresses and values go into one vector, addresses first. The default result is 512 per
    // entry, so a count of 3 returns 1536.
    cartOps.gbWriteList = [](const int32_t *addresses, const int32_t *values, uint32_t count) {
        std::vector<int32_t> list(addresses, addresses + count);
        list.insert(list.end(), values, values + count);
        fakeCart.writeLists.push_back(list);
        return fakeCart.writeResult < 0 ? static_cast<int32_t>(512 * count) : fakeCart.writeResult;
    };

    worker.buffer = data.data();
    worker.bufferSize = static_cast<int32_t>(data.size());
    worker.position = 0;
    worker.romSize = 0x8000;
    worker.ramSize = 0x2000;
    // Feeds logLines and progress, which tests inspect after run.
    QObject::connect(&worker, &FamicomThread::log, [this](const QString &line) { logLines << line; });
    QObject::connect(&worker, &FamicomThread::set_progress,
                     [this](int done, int total) { progress.emplace_back(done, total); });
    vm = create_script_vm(&worker);
    ASSERT_NE(vm, nullptr);
}

void ScriptVmTest::TearDown()
{
    sq_pop(vm, 1);
    sq_close(vm);
    // Clearing cartOps after the VM is closed keeps these fakes out of later tests.
    cartOps = CartOps{};
}

int ScriptVmTest::run(const std::string &source, const char *entry)
{
    // The compiled closure and the root table pushed for the top-level call stay on the stack, so
    // settop drops them before the entry function is called.
    const SQInteger top = sq_gettop(vm);
    // These are EXPECTs, not ASSERTs, so a compile failure is reported and the entry call is still
    // attempted.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()),
                                              "test.nut", SQTrue)));
    sq_pushroottable(vm);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue)));
    sq_settop(vm, top);
    return call_script_function(vm, entry, &worker, 2, 0, 0);
}

void ScriptVmTest::registerNatives(int32_t operation)
{
    struct Entry {
        int32_t operation;
        const char *name;
        SQFUNCTION function;
    };
    // One script name can map to different natives per operation. For example, cpu_read is
    // gb_cpu_read_native under GB_READ_ROM and gba_cpu_read_native under GBA_READ_ROM.
    static const Entry kNatives[] = {
        {GB_READ_ROM, "cpu_write", cpu_write_native},    {GB_READ_ROM, "cpu_read", gb_cpu_read_native},
        {GB_WRITE_FLASH, "rom_write", rom_write_native}, {GB_WRITE_FLASH, "rom_flash_cfg", rom_flash_cfg_native},
        {GB_WRITE_RAM, "ram_write", gb_ram_write_native}, {GBA_READ_ROM, "cpu_read", gba_cpu_read_native},
        {GBA_READ_RAM, "ram_read", gba_ram_read_native}, {GBA_WRITE_RAM, "ram_write", gba_ram_write_native},
        {GBA_WRITE_RAM, "ram_erase", ram_erase_native},
    };
    // Every entry whose operation matches is registered; an operation with no entries registers
    // nothing.
    for (const Entry &e : kNatives)
        if (e.operation == operation)
            register_native(vm, e.name, e.function);
}

bool ScriptVmTest::logHas(const QString &text) const
{
    // A substring match: any log line containing text counts.
    for (const QString &line : logLines)
        if (line.contains(text))
            return true;
    return false;
}
