/*
 * Tests the natives that scripts call to move data between a cartridge board and the worker's
 * buffer. registerNatives installs the set for one operation and run executes the script's entry;
 * fakeCart records each board call (slot, address, length, buffer) and each list of bus writes,
 * and answers with its readResult and writeResult. worker.position, shortRead, shortWrite and the
 * progress pairs show how each native moves through the buffer. The cases cover argument checks,
 * masking and capping of addresses and lengths, the bounds of the buffer, cpu_write pairs, failed
 * board steps, ram_erase against an in-process board and the choice of flash writer.
 */
#include "board_detection.h"
#include "in_process_board.h"
#include "script_natives.h"
#include "script_vm_fixture.h"

namespace {

// Leaves errors uncaught, so a failing native makes the entry fail and run return a negative
// value.
std::string entry_calling(const std::string &call)
{
    return "function entry(ctx, a, b) { " + call + "; }\n";
}

// Prints the caught error, so the log holds the native's message and nothing else.
std::string entry_catching(const std::string &call)
{
    return "function entry(ctx, a, b) { try { " + call + "; } catch (e) { print(e); } }\n";
}

} // namespace

using ScriptNativesTest = ScriptVmTest;

// The order of the checks shows in the cases: cpu_read(1.5, 2.5) gives the count error before its
// bad context, and cpu_read(7, 0, 16.0) gives the type error while cpu_read(7, 0, 16) gives the
// context error, so the count is checked first, then the types, then the context.
TEST_F(ScriptNativesTest, ArgumentRulesRaiseTheirFixedTextsInOrder)
{
    const char *number = "argument number error";
    const char *type = "argument type error";
    const char *context = "1st argument must be d (userpointer)";
    struct Case {
        int32_t operation;
        const char *call;
        const char *error;
    } cases[] = {
        {GB_READ_ROM, "cpu_read(ctx, 0)", number},
        {GB_READ_ROM, "cpu_read(1.5, 2.5)", number},
        {GB_READ_ROM, "cpu_read(ctx, 1.5, 16)", type},
        {GB_READ_ROM, "cpu_read(ctx, 0, \"16\")", type},
        {GB_READ_ROM, "cpu_read(ctx, 0, null)", type},
        {GB_READ_ROM, "cpu_read(7, 0, 16)", context},
        {GB_READ_ROM, "cpu_read(7, 0, 16.0)", type},
        {GB_READ_ROM, "cpu_write(ctx, 0x2000)", number},
        {GB_READ_ROM, "cpu_write(ctx, 0x2000, 1.0)", type},
        {GB_READ_ROM, "cpu_write(ctx, {}, 1)", type},
        {GB_WRITE_FLASH, "rom_flash_cfg(ctx)", number},
        {GB_WRITE_FLASH, "rom_flash_cfg(ctx, [])", type},
        {GB_WRITE_FLASH, "rom_flash_cfg(\"x\", 1)", context},
        {GB_WRITE_FLASH, "rom_write(ctx, 0, 0.0)", type},
        {GB_WRITE_RAM, "ram_write(null, 0, 16)", context},
        {GBA_READ_ROM, "cpu_read(ctx, 0.0, 16)", type},
        {GBA_READ_RAM, "ram_read(ctx, 0)", number},
        {GBA_READ_RAM, "ram_read(0, 0, 16)", context},
        {GBA_WRITE_RAM, "ram_write(ctx, 0, 2.0)", type},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        registerNatives(c.operation);
        logLines.clear();
        // Uncaught: the entry point fails and the standard handler's report reaches the log.
        EXPECT_LT(run(entry_calling(c.call)), 0);
        // The standard handler's report wraps the message in brackets.
        EXPECT_TRUE(logHas(QString("[%1]").arg(c.error))) << logLines.join("|").toStdString();
        // Caught: the message is exactly the fixed text.
        logLines.clear();
        EXPECT_GE(run(entry_catching(c.call)), 0);
        EXPECT_EQ(logLines, QStringList{c.error});
        // A rejected call reaches neither the board nor the buffer position nor the progress list.
        EXPECT_TRUE(fakeCart.calls.empty());
        EXPECT_TRUE(fakeCart.writeLists.empty());
        EXPECT_EQ(worker.position, 0);
        EXPECT_TRUE(progress.empty());
    }
}

// GB addresses keep 16 bits (0x12345 gives 0x2345, -1 gives 0xFFFF) and so do GB lengths (0x10000
// gives 0); GB RAM writes also OR in 0xA000, so 0x4123 becomes 0xE123. GBA values keep their low
// 32 bits (0x1FFFFFFFF gives -1) and ROM reads are capped at 0x100000, so -1 asks for 0x100000.
TEST_F(ScriptNativesTest, AddressesAndLengthsAreMaskedAndCapped)
{
    struct Case {
        int32_t operation;
        const char *call;
        const char *slot;
        int32_t address;
        uint32_t length;
    } cases[] = {
        {GB_READ_ROM, "cpu_read(ctx, 0x12345, 0x10)", "gbRead", 0x2345, 0x10},
        {GB_READ_ROM, "cpu_read(ctx, 0, 0x10000)", "gbRead", 0, 0},
        {GB_READ_ROM, "cpu_read(ctx, -1, 0x10200)", "gbRead", 0xFFFF, 0x200},
        {GB_WRITE_FLASH, "rom_write(ctx, 0x14000, 0x10200)", "gbRomWrite", 0x4000, 0x200},
        {GB_WRITE_RAM, "ram_write(ctx, 0x0123, 0x10)", "gbRamWrite", 0xA123, 0x10},
        {GB_WRITE_RAM, "ram_write(ctx, 0x4123, 0x10)", "gbRamWrite", 0xE123, 0x10},
        {GB_WRITE_RAM, "ram_write(ctx, 0xB123, 0x10010)", "gbRamWrite", 0xB123, 0x10},
        {GBA_READ_ROM, "cpu_read(ctx, 0x1000000, 0x200000)", "gbaRomRead", 0x1000000, 0x100000},
        {GBA_READ_ROM, "cpu_read(ctx, 0x10, -1)", "gbaRomRead", 0x10, 0x100000},
        {GBA_READ_ROM, "cpu_read(ctx, 0x1FFFFFFFF, 0x100000200)", "gbaRomRead", -1, 0x200},
        {GBA_READ_RAM, "ram_read(ctx, 0x10000, 0x1000)", "gbaSaveRead", 0x10000, 0x1000},
        {GBA_WRITE_RAM, "ram_write(ctx, 0x100007F80, 0x100)", "gbaSaveWrite", 0x7F80, 0x100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        registerNatives(c.operation);
        fakeCart.calls.clear();
        worker.position = 0;
        ASSERT_GE(run(entry_calling(c.call)), 0) << logLines.join("|").toStdString();
        ASSERT_EQ(fakeCart.calls.size(), 1u);
        EXPECT_EQ(fakeCart.calls[0].slot, c.slot);
        EXPECT_EQ(fakeCart.calls[0].address, c.address);
        EXPECT_EQ(fakeCart.calls[0].length, c.length);
        // Position is 0 for every case, so each transfer starts at the buffer's first byte.
        EXPECT_EQ(fakeCart.calls[0].buffer, data.data());
    }
}

TEST_F(ScriptNativesTest, ReadsAdvanceByWhatArrivedAndWritesByTheLength)
{
    registerNatives(GB_READ_ROM);
    fakeCart.readResult = 0x80;
    // The first read delivers only 0x80 bytes, so the second one starts at data + 0x80 and the
    // position ends at 0x100 with shortRead set.
    ASSERT_GE(run(entry_calling("cpu_read(ctx, 0, 0x100); cpu_read(ctx, 0x100, 0x100)")), 0);
    ASSERT_EQ(fakeCart.calls.size(), 2u);
    EXPECT_EQ(fakeCart.calls[1].buffer, data.data() + 0x80);
    EXPECT_EQ(worker.position, 0x100);
    EXPECT_TRUE(worker.shortRead);
    // The first member of each pair is the position after the call; the second stays 0x8000 for
    // these reads and is 0x2000 for the RAM write below.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0x80, 0x8000}, {0x100, 0x8000}}));

    registerNatives(GB_WRITE_RAM);
    progress.clear();
    fakeCart.writeResult = 0; // a failed write still moves on by the length asked
    ASSERT_GE(run(entry_calling("ram_write(ctx, 0xA000, 0x200)")), 0);
    // The write starts where the reads left off, at 0x100, and moves the position on to 0x300
    // although nothing was written.
    EXPECT_EQ(fakeCart.calls.back().buffer, data.data() + 0x100);
    EXPECT_EQ(worker.position, 0x300);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0x300, 0x2000}}));
}

// The script goes on after a write that did not fully reach the board; the run keeps a mark of it.
TEST_F(ScriptNativesTest, WritesThatReachedTheBoardOnlyInPartAreMarked)
{
    struct Case {
        int32_t operation;
        const char *call;
        int32_t reached;
        bool marked;
    } cases[] = {
        {GB_WRITE_FLASH, "rom_write(ctx, 0x4000, 0x200)", 0x200, false},
        {GB_WRITE_FLASH, "rom_write(ctx, 0x4000, 0x200)", 0, true},
        {GB_WRITE_RAM, "ram_write(ctx, 0xA000, 0x200)", 0x1FF, true},
        {GBA_WRITE_RAM, "ram_write(ctx, 0, 0x200)", 0x200, false},
        {GBA_WRITE_RAM, "ram_write(ctx, 0, 0x200)", 0x100, true},
    };
    // Only a reached count below the 0x200 asked sets shortWrite; the position moves by 0x200
    // either way.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.reached);
        registerNatives(c.operation);
        worker.position = 0;
        worker.shortWrite = false;
        fakeCart.writeResult = c.reached;
        logLines.clear();
        // The trailing print shows that the script went on after the short write.
        ASSERT_GE(run(entry_calling(std::string(c.call) + "; print(\"went on\")")), 0);
        EXPECT_EQ(logLines, QStringList{"went on"});
        EXPECT_EQ(worker.shortWrite, c.marked);
        EXPECT_FALSE(worker.shortRead);
        EXPECT_EQ(worker.position, 0x200);
    }
}

TEST_F(ScriptNativesTest, ReadsThatDeliverEverythingLeaveNoShortReadMark)
{
    registerNatives(GBA_READ_RAM);
    ASSERT_GE(run(entry_calling("ram_read(ctx, 0, 0x1000); ram_read(ctx, 0x1000, 0x1000)")), 0);
    EXPECT_EQ(worker.position, 0x2000);
    EXPECT_FALSE(worker.shortRead);
    EXPECT_EQ(progress.back(), std::make_pair(0x2000, 0x2000));
    // The last byte of the second read holds the fake board's data, so both reads landed in the
    // buffer.
    EXPECT_EQ(data[0x1FFF], 0xA5);
}

// position plus length must not pass bufferSize: at end - 0x10 a read of 0x10 fits and 0x11 does
// not. A GBA ROM read of -1 is capped to 0x100000 first, so it fits at position 0 but not at 1,
// while GBA save transfers refuse negative lengths.
TEST_F(ScriptNativesTest, TransfersOutsideTheBufferAreRefused)
{
    const int32_t end = worker.bufferSize;
    struct Case {
        int32_t operation;
        int32_t position;
        const char *call;
        bool allowed;
    } cases[] = {
        {GB_READ_ROM, end - 0x10, "cpu_read(ctx, 0, 0x10)", true},
        {GB_READ_ROM, end - 0x10, "cpu_read(ctx, 0, 0x11)", false},
        {GB_WRITE_FLASH, end, "rom_write(ctx, 0, 1)", false},
        {GBA_READ_ROM, 0, "cpu_read(ctx, 0, -1)", true},
        {GBA_READ_ROM, 1, "cpu_read(ctx, 0, -1)", false},
        {GBA_READ_RAM, 0, "ram_read(ctx, 0, -5)", false},
        {GBA_WRITE_RAM, 0, "ram_write(ctx, 0, -1)", false},
        {GBA_WRITE_RAM, 0, "ram_write(ctx, 0, 0x100001)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        registerNatives(c.operation);
        fakeCart.calls.clear();
        logLines.clear();
        worker.position = c.position;
        const int result = run(entry_calling(c.call));
        EXPECT_EQ(result >= 0, c.allowed);
        EXPECT_EQ(fakeCart.calls.size(), c.allowed ? 1u : 0u);
        if (!c.allowed) {
            // A refused transfer leaves the position unchanged and raises kOutsideBufferError.
            EXPECT_EQ(worker.position, c.position);
            EXPECT_TRUE(logHas(QString("[%1]").arg(kOutsideBufferError)));
        }
    }
}

// Pairs after ctx are taken as address, value; at most eight are sent, as eight addresses then
// eight values, and a ninth pair or an odd trailing argument is dropped unchecked. A bad value
// inside a counted pair fails the whole call and nothing is sent. The context is not checked here,
// and addresses keep 16 bits.
TEST_F(ScriptNativesTest, CpuWriteSendsUpToEightPairs)
{
    struct Case {
        const char *call;
        std::vector<int32_t> sent; // addresses then values; empty: nothing sent
        bool succeeds;
    } cases[] = {
        {"cpu_write(ctx, 1,11, 2,12, 3,13, 4,14, 5,15, 6,16, 7,17, 8,18, 9,19)",
         {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}, true},
        {"cpu_write(ctx, 1,11, 2,12, 3,13, 4,14, 5,15, 6,16, 7,17, 8,18, 9.5,\"x\")",
         {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}, true},
        {"cpu_write(ctx, 0x2000, 1, 0x3000)", {0x2000, 1}, true},
        {"cpu_write(\"any context\", 0x100002000, 0x1FF)", {0x2000, 0x1FF}, true},
        {"cpu_write(ctx, 1, 1, 2, 2.5)", {}, false},
    };
    registerNatives(GB_READ_ROM);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        fakeCart.writeLists.clear();
        EXPECT_EQ(run(entry_calling(c.call)) >= 0, c.succeeds);
        if (c.sent.empty())
            EXPECT_TRUE(fakeCart.writeLists.empty());
        else
            EXPECT_EQ(fakeCart.writeLists, std::vector<std::vector<int32_t>>{c.sent});
    }
    // cpu_write goes through no buffer, so the position and the progress list stay untouched.
    EXPECT_EQ(worker.position, 0);
    EXPECT_TRUE(progress.empty());
}

// A board step that fails ends the call with a text that names the native and the step.
TEST_F(ScriptNativesTest, NativesWhoseBoardStepFailedNameThemselves)
{
    struct Case {
        int32_t operation;
        const char *call;
        const char *error;
    } cases[] = {
        {GB_READ_ROM, "cpu_write(ctx, 0x2000, 1)", "cpu_write: the board did not take the bus writes"},
        {GB_READ_ROM, "cpu_read(ctx, 0, 0x100)", "cpu_read: the board's DUMP.ROM file could not be read"},
        {GBA_READ_ROM, "cpu_read(ctx, 0, 0x100)", "cpu_read: the board's DUMP.ROM file could not be read"},
        {GBA_READ_RAM, "ram_read(ctx, 0, 0x100)", "ram_read: the board's save data could not be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        registerNatives(c.operation);
        // A result of zero makes every board step fail: the bus writes, the ROM reads and the save
        // read.
        fakeCart.writeResult = 0;
        fakeCart.readResult = 0;
        fakeCart.calls.clear();
        fakeCart.writeLists.clear();
        logLines.clear();
        EXPECT_LT(run(entry_calling(c.call)), 0);
        // The call stops at its first failed board step, so exactly one step reaches the fake.
        EXPECT_EQ(fakeCart.calls.size() + fakeCart.writeLists.size(), 1u);
        EXPECT_TRUE(logHas(QString("[%1]").arg(c.error))) << logLines.join("|").toStdString();
    }
    // A read of nothing asked for delivers nothing and fails nothing.
    registerNatives(GB_READ_ROM);
    // A length of 0x10000 keeps 16 bits and becomes 0, so a reply of 0 bytes is no failure.
    EXPECT_GE(run(entry_calling("cpu_read(ctx, 0, 0x10000)")), 0);
}

// As cpu_write: an erase that the board did not take fails the call, so a script can't go on to
// program a chip that was never erased.
TEST_F(ScriptNativesTest, RamEraseFailsTheCallWhenTheEraseWasNotSent)
{
    InProcessBoard board;
    registerNatives(GBA_WRITE_RAM);
    // With no board detected yet, the erase cannot be sent and the call fails.
    EXPECT_LT(run(entry_calling("ram_erase()")), 0); // no board detected: nothing sent
    ASSERT_TRUE(detect_device());
    // Once a board is found the erase works, even with extra arguments.
    EXPECT_GE(run(entry_calling("ram_erase(ctx, 1)")), 0);
    // A control command makes the simulated board refuse the erase command.
    ASSERT_EQ(board.sim().control("set-short-command 03:07:256"), "ok");
    logLines.clear();
    EXPECT_LT(run(entry_calling("ram_erase()")), 0);
    EXPECT_TRUE(logHas("[ram_erase: the board did not take the erase command]"));
}

TEST_F(ScriptNativesTest, RomFlashCfgChoosesTheWriterByBitZero)
{
    registerNatives(GB_WRITE_FLASH);
    struct Case {
        const char *call;
        CartWriteFn writer;
    } cases[] = {
        {"rom_flash_cfg(ctx, 3)", gb_rom_write_0f},
        {"rom_flash_cfg(ctx, 2)", gb_rom_write_0e},
        {"rom_flash_cfg(ctx, 0x100000001)", gb_rom_write_0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // Reset for each case, so a writer left over from the last case can't make a case pass.
        cartOps.gbRomWrite = nullptr;
        ASSERT_GE(run(entry_calling(c.call)), 0);
        EXPECT_EQ(cartOps.gbRomWrite, c.writer);
    }
}
