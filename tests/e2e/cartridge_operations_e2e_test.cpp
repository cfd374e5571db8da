// Every cartridge operation end to end: the worker, our mapper scripts and the real board link
// against morquil-boardsim mounted through FUSE.
#include "cartridge_e2e.h"
#include "famicom_thread.h"
#include "fuse_board.h"
#include "temp_dir.h"
#include "worker_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Seeds a Mersenne Twister with `seed` and keeps the low 8 bits of each 32-bit draw, so a seed
// always gives the same bytes. Cases advance the seed so that each image differs from the one
// before.
std::vector<uint8_t> random_bytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t &b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Reads the whole file as raw bytes. A file that could not be opened gives an empty vector, so
// comparing it with an expected image fails instead of throwing.
std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Used to check that a failed run left no output file behind.
bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}


// Runs each test against the simulator that FuseBoardTest mounts with simOptions(). Every case of
// a test reuses one temp dir for images and dumps, and one worker that each run reconfigures.
class CartridgeE2e : public FuseBoardTest {
protected:
    std::vector<std::string> simOptions() const override
    {
        // The fixed board id and a 100 ms erase keep the flash cases short; the cancel test raises
        // the erase time with set-erase-ms.
        return {"--board-id", "0123456789abcdef", "--erase-ms", "100"};
    }

    std::string write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        // Writing the same name again overwrites the file, so loops can reuse names such as
        // "cart.gb" and "in.sav" for each case.
        return write_image(files, name, bytes);
    }

    // An ASSERT in a void helper returns only from the helper: after a refused control line the
    // calling test carries on and reports the failure.
    void control(const std::string &line) { ASSERT_EQ(board().control(line), "ok") << line; }

    WorkerRun run(const CartJob &op, const std::function<void(const WorkerSignal &)> &onEvent = {})
    {
        // run_cart_job also checks that the run ended with progress followed by its outcome.
        return run_cart_job(worker, op, onEvent);
    }

    // Runs a read operation and returns the file it wrote; fails the test when the run failed.
    std::vector<uint8_t> dump(const CartJob &op)
    {
        const WorkerRun result = run(op);
        // Outcome 1 is success. The log, joined with "|", goes into the failure message.
        EXPECT_EQ(result.outcome(), 1) << result.log().join("|").toStdString();
        return file_bytes(op.file);
    }

    // Holds the cart images, the save files and the dumps for all cases of one test.
    TempDir files;
    // The worker's fields, romSize included, are overwritten by the next run_cart_job call.
    FamicomThread worker;
};

// Each case mounts a random ROM of romSize as the given cart kind with 8192 bytes of RAM, then
// dumps it through the named script. The dump must equal the ROM byte for byte.
TEST_F(CartridgeE2e, GbRomDumpEqualsTheCartridgeForEveryMapperScript)
{
    struct Case {
        const char *kind;
        const char *script;
        int32_t romSize;
    } cases[] = {
        {"rom", "gb_mbc0.nut", 0x8000},     {"mbc1", "gb_mbc1.nut", 0x200000},
        {"mbc2", "gb_mbc2.nut", 0x40000},   {"mbc3", "gb_mbc3.nut", 0x200000},
        {"mbc5", "gb_mbc5.nut", 0x800000},  {"mbc7", "gb_mbc7.nut", 0x100000},
        {"tama5", "gb_tama5.nut", 0x80000}, {"huc1", "gb_huc1.nut", 0x100000},
        // The MBC5 script is the fallback for unlisted types: it must bank these mappers too.
        {"mbc3", "gb_mbc5.nut", 0x200000},  {"mbc1", "gb_mbc5.nut", 0x80000},
    };
    // A fresh seed per case means a dump that returned an earlier case's ROM would not match.
    unsigned seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const std::vector<uint8_t> rom = random_bytes(size_t(c.romSize), seed++);
        // The control line reads "set-gb-cart kind,image path,RAM size".
        control(std::string("set-gb-cart ") + c.kind + "," + write("cart.gb", rom) + ",8192");
        const std::string out = files.file(std::string(c.kind) + ".gb");
        // Positional CartJob fields: operation, script, output file, romSize, then ramSize 0x2000.
        EXPECT_TRUE(dump({GB_READ_ROM, c.script, out, c.romSize, 0x2000}) == rom);
    }
}

// Writes a random save through each mapper script, then dumps it with the same script. The dump
// must equal what was written.
TEST_F(CartridgeE2e, GbSaveWrittenThenDumpedComesBackEqual)
{
    struct Case {
        const char *kind;
        const char *script;
        int32_t ramSize;
        uint8_t fixedBits; // MBC2 keeps four bits per cell; the others read back as 1
    } cases[] = {
        {"rom", "gb_mbc0.nut", 0x2000, 0},    {"mbc1", "gb_mbc1.nut", 0x8000, 0},
        {"mbc2", "gb_mbc2.nut", 0x200, 0xF0}, {"mbc3", "gb_mbc3.nut", 0x8000, 0},
        {"mbc5", "gb_mbc5.nut", 0x20000, 0},  {"huc1", "gb_huc1.nut", 0x8000, 0},
    };
    // The cart image and the save come from the same seed, so the save equals the first ramSize
    // bytes of that cart image.
    unsigned seed = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        control(std::string("set-gb-cart ") + c.kind + "," + write("cart.gb", random_bytes(0x20000, seed)) + "," +
                std::to_string(c.ramSize));
        std::vector<uint8_t> save = random_bytes(size_t(c.ramSize), seed++);
        // For MBC2 a byte 0x3A becomes 0xFA, which is what the chip will return. With fixedBits 0
        // the bytes are unchanged.
        for (uint8_t &b : save)
            b |= c.fixedBits;
        // A longer file is fine: only its first ramSize bytes are written.
        std::vector<uint8_t> longer = save;
        longer.resize(save.size() + 100, 0x5A);
        // romSize 0x20000 matches the size of the cart image just mounted.
        const WorkerRun written = run({GB_WRITE_RAM, c.script, write("in.sav", longer), 0x20000, c.ramSize});
        EXPECT_EQ(written.outcome(), 1) << written.log().join("|").toStdString();
        EXPECT_TRUE(written.logHas("Write save finish."));
        EXPECT_TRUE(dump({GB_READ_RAM, c.script, files.file("out.sav"), 0x20000, c.ramSize}) == save);
    }
}

// For each of the two kinds a save dump must fail with outcome 0. The log must carry the script's
// own reason, then the worker's generic error last, and no output file may be left.
TEST_F(CartridgeE2e, Mbc7AndTama5SavesFailWithTheScriptsReason)
{
    for (const char *kind : {"mbc7", "tama5"}) {
        SCOPED_TRACE(kind);
        // Comparing with a std::string compares the text, not the pointer. Only the two kinds
        // listed reach this line.
        const std::string script = std::string(kind == std::string("mbc7") ? "gb_mbc7" : "gb_tama5") + ".nut";
        // No RAM size is given in this control line.
        control(std::string("set-gb-cart ") + kind + "," + write("cart.gb", random_bytes(0x80000, 3)));
        const std::string out = files.file("out.sav");
        // The pointer from c_str() stays valid because `script` outlives the run.
        const WorkerRun result = run({GB_READ_RAM, script.c_str(), out, 0x80000, 0x200});
        EXPECT_EQ(result.outcome(), 0);
        EXPECT_TRUE(result.log().join("\n").contains("byte reads of the cartridge bus"));
        EXPECT_EQ(result.log().last(), "script_dump_execute error.");
        EXPECT_FALSE(exists(out));
    }
}

// One 4 MiB ROM stays mounted while each case sets a board label and turns direct reads on (1) or
// off (0). Both ways of reading must give the same ROM.
TEST_F(CartridgeE2e, GbaRomDumpEqualsTheCartridgeWithBothReadWays)
{
    const std::vector<uint8_t> rom = random_bytes(0x400000, 20);
    control("set-gba-cart " + write("cart.gba", rom) + ",sram");
    struct Case {
        const char *label;
        const char *direct;
    } cases[] = {{"QRD_PCB02_FW310", "1"}, {"QRD_PCB02_FW309", "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        control(std::string("set-label ") + c.label);
        control(std::string("set-gba-direct-reads ") + c.direct);
        EXPECT_TRUE(dump({GBA_READ_ROM, "gba.nut", files.file("out.gba"), 0x400000, 0x8000}) == rom);
    }
}

// Cases cover the save chips by ramType: 0 for sram, 1 for the flash chips, 2 for the eeproms.
TEST_F(CartridgeE2e, GbaSaveWrittenThenDumpedComesBackEqualForEverySaveChip)
{
    struct Case {
        const char *chip;
        int32_t ramType;
        int32_t ramSize;
    } cases[] = {
        {"sram", 0, 0x8000},      {"flash64k", 1, 0x10000}, {"flash128k", 1, 0x20000},
        {"eeprom512", 2, 0x200},  {"eeprom8k", 2, 0x2000},
    };
    unsigned seed = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        control("set-gba-cart " + write("cart.gba", random_bytes(0x100000, seed)) + "," + c.chip);
        const std::vector<uint8_t> save = random_bytes(size_t(c.ramSize), seed++);
        const WorkerRun written = run({GBA_WRITE_RAM, "gba.nut", write("in.sav", save), 0x100000, c.ramSize, c.ramType});
        EXPECT_EQ(written.outcome(), 1) << written.log().join("|").toStdString();
        // The erase line must appear exactly for the flash chips (ramType 1) and never for sram or
        // eeprom.
        EXPECT_EQ(written.logHas("Erase flash chip finish."), c.ramType == 1);
        EXPECT_TRUE(dump({GBA_READ_RAM, "gba.nut", files.file("out.sav"), 0x100000, c.ramSize, c.ramType}) == save);
    }
}

TEST_F(CartridgeE2e, GbFlashWriteThenDumpGivesTheImage)
{
    // flash16Bit 1 runs first, then 0. The seeds become 41 and 40, so each case gets a different
    // image.
    for (int32_t flash16Bit : {1, 0}) {
        SCOPED_TRACE(flash16Bit);
        control("set-gb-cart flash,1048576");
        // 0x40000 + 0x1234 = 0x41234 bytes.
        const std::vector<uint8_t> image = random_bytes(0x40000 + 0x1234, unsigned(40 + flash16Bit));
        const WorkerRun flashed = run({GB_WRITE_FLASH, "gb_mbc5.nut", write("image.gb", image), 0x8000, 0x2000, 0, flash16Bit});
        EXPECT_EQ(flashed.outcome(), 1) << flashed.log().join("|").toStdString();
        EXPECT_TRUE(flashed.logHas("Read " + QString::number(image.size()) + " Bytes"));
        EXPECT_TRUE(flashed.logHas("Erase flash chip finish."));
        EXPECT_TRUE(flashed.logHas("Flash ROM finish."));
        // The job passed romSize 0x8000, but the write leaves romSize at the size of the file it
        // read.
        EXPECT_EQ(worker.romSize, int32_t(image.size()));

        // 0x44000 reaches 0x2DCC bytes past the image's end. Those bytes must all read 0xFF.
        std::vector<uint8_t> rom = dump({GB_READ_ROM, "gb_mbc5.nut", files.file("out.gb"), 0x44000, 0x2000});
        ASSERT_EQ(rom.size(), 0x44000u);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), rom.begin()));
        // The erase left the rest of the chip blank.
        EXPECT_TRUE(std::all_of(rom.begin() + long(image.size()), rom.end(), [](uint8_t b) { return b == 0xFF; }));
    }
}

// A GBA flash write reads the file (1024 bytes) and then stops at "Unknow operate!" with the
// generic error. The log must hold exactly these four lines.
TEST_F(CartridgeE2e, GbaFlashWriteFailsAsUnknownOperation)
{
    control("set-gba-cart " + write("cart.gba", random_bytes(0x100000, 50)) + ",sram");
    const std::string image = write("image.gba", random_bytes(1024, 51));
    const WorkerRun result = run({GBA_WRITE_FLASH, "gba.nut", image, 0x100000, 0x8000});
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log(), (QStringList{"Read file :" + QString::fromStdString(image), "Read 1024 Bytes",
                                         "Unknow operate!", "script_dump_execute error."}));
}

TEST_F(CartridgeE2e, CancelDuringTheEraseWaitEndsTheRunPromptly)
{
    control("set-gb-cart flash,1048576");
    // 600000 ms keeps the erase from ending while the test runs.
    control("set-erase-ms 600000");
    std::atomic<bool> cancelled{false};
    Clock::time_point cancelAt;
    // Assigned from inside the event callback, hence captured by reference.
    std::thread canceller;
    const WorkerRun result = run(
        {GB_WRITE_FLASH, "gb_mbc5.nut", write("image.gb", random_bytes(0x8000, 60)), 0x8000, 0x2000, 0, 1},
        [&](const WorkerSignal &s) {
            // Only the log line that starts the erase launches the canceller.
            if (s.kind == WorkerSignal::Log && s.text == "Start erase flash chip...")
                canceller = std::thread([&] {
                    // By 1.5 s the worker is already inside its erase wait.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    cancelAt = Clock::now();
                    cancelled = true;
                    // cancelAt is read only after join(), so writing it without an atomic is
                    // enough for the main thread to see it.
                    worker.canceled();
                });
        });
    // Taken as soon as the run returns, before the canceller is joined.
    const Clock::time_point end = Clock::now();
    canceller.join();
    ASSERT_TRUE(cancelled);
    // The run must end less than 2 s after the cancel, not after the 600 s erase.
    EXPECT_LT(end - cancelAt, std::chrono::milliseconds(2000));
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log().mid(result.log().size() - 2),
              (QStringList{"Canceled.",
                           "The write was canceled during the erase: the chip may be erased and holds nothing of the file."}));
    EXPECT_FALSE(result.logHas("Erase flash chip finish."));
    EXPECT_FALSE(result.logHas("The board stopped answering during the erase.")); // busy, not gone
    EXPECT_FALSE(result.logHas("Start flash ROM..."));
}

// 0x1FFF bytes is one short of ramSize 0x2000. The run fails while reading the file, so only two
// log lines appear and none comes from a script.
TEST_F(CartridgeE2e, ShortSaveFileFailsBeforeAnyScriptRuns)
{
    control("set-gb-cart mbc5," + write("cart.gb", random_bytes(0x8000, 70)) + ",8192");
    const std::string save = write("short.sav", random_bytes(0x1FFF, 71));
    const WorkerRun result = run({GB_WRITE_RAM, "gb_mbc5.nut", save, 0x8000, 0x2000});
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log(), (QStringList{"Read file :" + QString::fromStdString(save), "Read File error."}));
}

// Dumps 8 MiB and makes the simulator quit when progress reports 0x200000 bytes. The run must fail
// with the short-read message and leave no file.
TEST_F(CartridgeE2e, BoardUnmountedMidDumpFailsAndWritesNoFile)
{
    control("set-gba-cart " + write("cart.gba", random_bytes(0x800000, 80)) + ",sram");
    const std::string out = files.file("out.gba");
    bool pulled = false;
    const WorkerRun result = run({GBA_READ_ROM, "gba.nut", out, 0x800000, 0x8000}, [&](const WorkerSignal &s) {
        // `pulled` keeps the quit from being sent again if progress reports 0x200000 more than
        // once.
        if (s.kind == WorkerSignal::Progress && s.a == 0x200000 && !pulled) {
            pulled = true;
            // Its answer is not checked: the simulator is being told to go away.
            board().control("quit");
        }
    });
    EXPECT_TRUE(pulled);
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log().last(), "The board delivered fewer bytes than asked; nothing was saved.")
        << result.log().join("|").toStdString();
    EXPECT_FALSE(exists(out));
}

// No fixture runs here. MORQUIL_EXTRA_DRIVES points at an empty temp dir, so no board can be
// found.
TEST(CartridgeE2eNoBoard, RunWithoutABoardFailsAndWritesNoFile)
{
    TempDir empty;
    ScopedEnv drives("MORQUIL_EXTRA_DRIVES", empty.path());
    FamicomThread worker;
    // Without run_cart_job, the worker's fields are set one by one.
    worker.operation = GB_READ_ROM;
    worker.romSize = 0x8000;
    worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gb_mbc0.nut";
    worker.fileName = QString::fromStdString(empty.file("out.gb"));
    const WorkerRun result = run_worker(worker);
    EXPECT_TRUE(result.endsWithProgressThenError());
    EXPECT_EQ(result.outcome(), 0);
    // The log must hold only this line: the run stops before any file or script step.
    EXPECT_EQ(result.log(), QStringList{"Can not found device."});
    EXPECT_FALSE(exists(empty.file("out.gb")));
}

} // namespace
