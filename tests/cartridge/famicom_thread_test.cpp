// One run of the cartridge worker against the in-process board, with scripts written by the test.
#include "board_detection.h"
#include "cart_ops.h"
#include "famicom_thread.h"
#include "forwarding_platform.h"
#include "in_process_board.h"
#include "temp_dir.h"
#include "worker_run.h"

#include <gtest/gtest.h>
#include <squirrel.h>
#include <sqstdio.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// For its lifetime the process writes no file past `bytes`; a write that would fails instead of
// ending the process, as in the program, which ignores SIGXFSZ. The limit is the process's, not a
// forked child's: the worker runs on a thread of its own, which a fork would not carry safely.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &earlier_);
        earlierHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lower = {bytes, earlier_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &earlier_);
        std::signal(SIGXFSZ, earlierHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit earlier_ = {};
    void (*earlierHandler_)(int) = SIG_DFL;
};

class FamicomThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < rom.size(); ++i)
            rom[i] = uint8_t(i * 7 + 1);
        ASSERT_EQ(board.sim().control("set-gb-cart rom," + write_file(dir.file("cart.gb"), rom)), "ok");
        worker.operation = GB_READ_ROM;
        worker.romSize = 0x8000;
        worker.fileName = QString::fromStdString(dir.file("out.gb"));
    }

    std::string script(const std::string &source)
    {
        const std::string path = dir.file("test.nut");
        std::ofstream(path) << source;
        worker.scriptPath = QString::fromStdString(path);
        return path;
    }

    // A GB flash cartridge whose chip reads erased, so that an erase wait ends at its first poll.
    void insertErasedFlash()
    {
        const std::string erased = write_file(dir.file("erased.gb"), std::vector<uint8_t>(0x100000, 0xFF));
        ASSERT_EQ(board.sim().control("set-gb-cart flash," + erased), "ok");
    }

    // A GBA cartridge with `image` as its ROM and the save chip `save`.
    void insertGba(const std::string &save, const std::vector<uint8_t> &image)
    {
        ASSERT_EQ(board.sim().control("set-gba-cart " + write_file(dir.file("cart.gba"), image) + "," + save), "ok");
    }

    WorkerRun run()
    {
        WorkerRun result = run_worker(worker);
        EXPECT_TRUE(result.endsWithProgressThenError());
        return result;
    }

    // A run whose file is the FIFO `fifo`: should the run wait on opening it, a writer opened after
    // a while lets it go on, and the test fails instead of hanging.
    WorkerRun runOnFifo(const std::string &fifo)
    {
        std::promise<void> ended;
        std::future<void> end = ended.get_future();
        bool waited = false;
        std::thread watchdog([&] {
            if (end.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
                return;
            waited = true;
            ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
        });
        WorkerRun result = run();
        ended.set_value();
        watchdog.join();
        EXPECT_FALSE(waited) << "the run waited on the FIFO";
        return result;
    }

    TempDir dir;
    InProcessBoard board;
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x8000);
    FamicomThread worker;
};

// The board pulled out part-way through a save write: the script runs to its end, the run fails.
TEST_F(FamicomThreadTest, SaveWriteThatStopsReachingTheBoardFailsForEverySaveType)
{
    struct Case {
        const char *chip;
        int32_t ramType;
        int32_t ramSize;
        int filesThatGetThrough; // of the save write; the mapper sends 4 KiB per call
    } cases[] = {
        {"sram", 0, 0x8000, 4},      {"flash64k", 1, 0x10000, 8}, {"flash128k", 1, 0x20000, 16},
        {"eeprom512", 2, 0x200, 1}, // one call of two files
        {"eeprom8k", 2, 0x2000, 20}, // two calls of 16 files each
    };
    worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gba.nut";
    SimDrive &drive = *board.drives().drive(InProcessBoard::kRoot);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        insertGba(c.chip, rom);
        worker.operation = GBA_WRITE_RAM;
        worker.ramType = c.ramType;
        worker.ramSize = c.ramSize;
        const std::vector<uint8_t> save(size_t(c.ramSize), 0x6B);
        worker.fileName = QString::fromStdString(write_file(dir.file("in.sav"), save));
        drive.failWrites = false;
        drive.writesLeft = -1;
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            if (s.kind == WorkerSignal::Log && s.text == "Start write save...")
                drive.writesLeft = c.filesThatGetThrough;
        });
        EXPECT_TRUE(result.endsWithProgressThenError());
        EXPECT_EQ(result.outcome(), 0);
        const QStringList log = result.log();
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log.mid(log.size() - 2),
                  (QStringList{"Write save finish.",
                               "The board took fewer bytes than asked; the cartridge may hold a partial save."}));
        // Every call of the script was made: the progress of the last one is the whole save.
        const auto lastWrite = std::find_if(result.events.rbegin() + 2, result.events.rend(),
                                            [](const WorkerSignal &e) { return e.kind == WorkerSignal::Progress; });
        ASSERT_NE(lastWrite, result.events.rend());
        EXPECT_EQ(lastWrite->a, c.ramSize);
    }
}

// A board whose id reply never came leaves the id at eight zero bytes: no key to encipher with.
TEST_F(FamicomThreadTest, FlashRefusesBeforeErasingWhenTheBoardIdIsUnknown)
{
    insertErasedFlash();
    board.model().setCommandHandler(kSysCommandClass, SYS_GET_ID, nullptr);
    script("function cpu_erase(ctx, a, b) { print(\"erasing\"); }");
    worker.operation = GB_WRITE_FLASH;
    worker.fileName = QString::fromStdString(dir.file("cart.gb"));
    const WorkerRun result = run();
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log(), QStringList{"Can not read the board id; nothing was erased."});
}

// The chip size that the flash probe found bounds the image, also for a run started past the
// button; without a size the image is flashed as it is.
TEST_F(FamicomThreadTest, GbFlashRefusesAnImageLargerThanAKnownChipBeforeErasing)
{
    insertErasedFlash();
    script("function cpu_erase(ctx, a, b) { print(\"erasing\"); }\nfunction cpu_flash(ctx, a, b) {}");
    const std::string image = write_file(dir.file("image.gb"), std::vector<uint8_t>(0x80000, 0x5A));
    struct Case {
        int32_t flashChipSize;
        const char *refusal; // nullptr: the run erases
    } cases[] = {
        {0x40000, "The image is larger than the flash chip (256 KB); nothing was erased."},
        {0x80000, nullptr},
        {0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flashChipSize);
        worker.operation = GB_WRITE_FLASH;
        worker.fileName = QString::fromStdString(image);
        worker.flashChipSize = c.flashChipSize;
        const WorkerRun result = run();
        if (c.refusal) {
            EXPECT_EQ(result.outcome(), 0);
            EXPECT_EQ(result.log(), QStringList{c.refusal});
        } else {
            EXPECT_TRUE(result.logHas("erasing")) << result.log().join("|").toStdString();
        }
    }
}

// Flashing stops where the script's erase or the board fails; the chip is programmed only after an
// erase that the board confirmed.
TEST_F(FamicomThreadTest, GbFlashStopsWhereTheEraseOrTheBoardFails)
{
    insertErasedFlash();
    struct Case {
        const char *name;
        const char *eraseFunction; // the script's cpu_erase
        const char *pulledAt;      // log line at which the board is pulled out; nullptr: never
        QStringList lastLines;
        bool polled; // the erase wait read the chip (a board that is gone can't be read)
    } cases[] = {
        {"erase raises an error", "function cpu_erase(ctx, a, b) { throw \"no flash chip\"; }", nullptr,
         {"script_dump_execute error."}, false},
        {"no erase function", "", nullptr, {"script_dump_execute error."}, false},
        {"board gone after the erase", "function cpu_erase(ctx, a, b) { print(\"erase sent\"); }", "erase sent",
         {"The board stopped answering during the erase.", "script_dump_execute error."}, false},
        {"board gone while programming", "function cpu_erase(ctx, a, b) {}", "Start flash ROM...",
         {"Flash ROM finish.", "The board took fewer bytes than asked; the cartridge may hold a partial ROM."}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script(std::string(c.eraseFunction) +
               "\nfunction cpu_flash(ctx, a, b) { print(\"programming\"); rom_write(ctx, 0, 0x4000); }");
        worker.operation = GB_WRITE_FLASH;
        worker.fileName = QString::fromStdString(dir.file("cart.gb"));
        board.drives().reads.clear();
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            if (c.pulledAt && s.kind == WorkerSignal::Log && s.text == c.pulledAt)
                board.drives().removeDrive(InProcessBoard::kRoot);
        });
        EXPECT_TRUE(result.endsWithProgressThenError());
        EXPECT_EQ(result.outcome(), 0);
        const QStringList log = result.log();
        ASSERT_GE(log.size(), c.lastLines.size());
        EXPECT_EQ(log.mid(log.size() - c.lastLines.size()), c.lastLines) << log.join("|").toStdString();
        EXPECT_EQ(log.contains("programming"), c.lastLines.contains("Flash ROM finish."));
        const bool polled = std::any_of(board.drives().reads.begin(), board.drives().reads.end(), [](const auto &r) {
            return r.path == std::string(InProcessBoard::kRoot) + "DUMP.ROM";
        });
        EXPECT_EQ(polled, c.polled);
        if (!board.drives().drive(InProcessBoard::kRoot))
            board.drives().addDrive(InProcessBoard::kRoot, &board.model());
    }
}

// A flash save is written only after an erase that the board took and finished. The chip holds a
// blank save (0xFF), so an erase wait that a refused erase command did not stop would end at once.
TEST_F(FamicomThreadTest, FlashSaveWriteStopsWhenTheEraseFailsOrTheBoardIsGone)
{
    struct Case {
        const char *name;
        std::function<void(SimDrive &)> atEraseStart;
        const char *failureLine;
    } cases[] = {
        // The erase command still reaches the board; nothing after it does.
        {"board gone after the erase command",
         [](SimDrive &drive) { drive.writesLeft = 1; }, "The board stopped answering during the erase."},
        {"erase command refused",
         [](SimDrive &drive) { drive.refuseNext = 1; },
         "The board did not take the erase command; nothing was written."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimDrive &drive = *board.drives().drive(InProcessBoard::kRoot);
        drive.failWrites = false;
        drive.writesLeft = -1;
        insertGba("flash64k", rom);
        worker.operation = GBA_WRITE_RAM;
        worker.ramType = 1;
        worker.ramSize = 0x10000;
        worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gba.nut";
        worker.fileName = QString::fromStdString(write_file(dir.file("in.sav"), std::vector<uint8_t>(0x10000, 0xFF)));
        ASSERT_EQ(run_worker(worker).outcome(), 1);
        script("function save_write(ctx, a, b) { print(\"writing\"); }");
        worker.fileName = QString::fromStdString(write_file(dir.file("in.sav"), std::vector<uint8_t>(0x10000, 0x53)));
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            if (s.kind == WorkerSignal::Log && s.text == "Start erase flash chip...")
                c.atEraseStart(drive);
        });
        EXPECT_EQ(result.outcome(), 0);
        const QStringList log = result.log();
        EXPECT_EQ(log.mid(log.size() - 3),
                  (QStringList{"Start erase flash chip...", c.failureLine, "script_dump_execute error."}));
        EXPECT_FALSE(log.contains("writing"));
    }
}

// A board that stops answering part-way must not leave stale reply bytes in a file saved as good.
TEST_F(FamicomThreadTest, DumpFromABoardThatStopsAnsweringSavesNoFile)
{
    const std::vector<uint8_t> gbaRom(0x200000, 0x47);
    worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gba.nut";
    enum Failure { RefuseSecondRequest, CutStatusFile };
    struct Case {
        const char *name;
        const char *save;
        const char *label;
        int32_t operation;
        int32_t ramType;
        int32_t ramSize;
        Failure failure; // from the first line of the dump on
    } cases[] = {
        {"eeprom 8k, second request not sent", "eeprom8k", "QRD_PCB02_FW310", GBA_READ_RAM, 2, 0x2000,
         RefuseSecondRequest},
        {"rom by command, second set-up not sent", "none", "QRD_PCB02_FW309", GBA_READ_ROM, 0, 0x200,
         RefuseSecondRequest},
        {"eeprom 512, status file too short", "eeprom512", "QRD_PCB02_FW310", GBA_READ_RAM, 2, 0x200,
         CutStatusFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        insertGba(c.save, gbaRom);
        ASSERT_EQ(board.sim().control(std::string("set-label ") + c.label), "ok");
        ASSERT_EQ(board.sim().control("set-gba-direct-reads 0"), "ok");
        worker.operation = c.operation;
        worker.romSize = int32_t(gbaRom.size());
        worker.ramType = c.ramType;
        worker.ramSize = c.ramSize;
        SimDrive &drive = *board.drives().drive(InProcessBoard::kRoot);
        drive.failWrites = false;
        drive.writesLeft = -1;
        board.model().setStatusFileSize(BoardModel::kStatusFileSize);
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            if (s.kind != WorkerSignal::Log || !s.text.startsWith("Start dump"))
                return;
            if (c.failure == RefuseSecondRequest)
                drive.writesLeft = 1;
            else
                board.model().setStatusFileSize(100);
        });
        EXPECT_EQ(result.outcome(), 0);
        EXPECT_EQ(result.log().last(), "The board delivered fewer bytes than asked; nothing was saved.");
        EXPECT_FALSE(std::filesystem::exists(worker.fileName.toStdString()));
    }
}

// Mapper scripts are loaded as source only: a compiled file, as written or damaged, is refused.
TEST_F(FamicomThreadTest, CompiledScriptFilesAreRefusedUnread)
{
    const std::string compiled = dir.file("compiled.cnut");
    HSQUIRRELVM vm = sq_open(1024);
    const std::string source = "function cpu_dump(ctx, a, b) { print(\"ran\"); cpu_read(ctx, 0, 0x8000); }";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, source.c_str(), SQInteger(source.size()), "compiled", SQFalse)));
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_writeclosuretofile(vm, compiled.c_str())));
    sq_close(vm);
    const std::vector<uint8_t> written = file_bytes(compiled);
    ASSERT_GT(written.size(), 100u);

    struct Mutation {
        size_t at;
        uint8_t value;
    } mutations[] = {{0, written[0]}, {10, 0x7F}, {40, 0xFF}, {written.size() / 2, 0x80}, {written.size() - 1, 0x00}};
    for (const Mutation &m : mutations) {
        SCOPED_TRACE(m.at);
        std::vector<uint8_t> bytes = written;
        bytes[m.at] = m.value;
        worker.scriptPath = QString::fromStdString(write_file(compiled, bytes));
        const WorkerRun result = run();
        EXPECT_EQ(result.outcome(), 0);
        EXPECT_EQ(result.log(), (QStringList{"The mapper script is a compiled file; only script source is loaded.",
                                             "dump core script error\n", "script_dump_execute error."}));
        EXPECT_FALSE(std::filesystem::exists(worker.fileName.toStdString()));
    }
    // Source text still loads, also after a UTF-8 byte order mark.
    script("\xEF\xBB\xBF" + source);
    EXPECT_EQ(run().outcome(), 1);
}

// Bytes that no read filled would be saved as zeros: a script that stops short saves nothing.
TEST_F(FamicomThreadTest, ScriptThatReadsLessThanTheSizeSavesNoFile)
{
    write_file(worker.fileName.toStdString(), {1, 2, 3});
    script("function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x4000); }");
    const WorkerRun result = run();
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log().last(), "The script read 16384 of 32768 bytes; nothing was saved.");
    EXPECT_EQ(file_bytes(worker.fileName.toStdString()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FamicomThreadTest, ScriptFailuresEndTheRunWithTheirLinesAndNoFile)
{
    std::string minusSigns;
    for (int i = 0; i < 100000; ++i)
        minusSigns += "- ";
    const QStringList tooDeep = {"The mapper script nests too deep to be compiled.", "dump core script error\n",
                                 "script_dump_execute error."};
    struct Case {
        std::string source;
        QStringList lines; // in order, at the end of the log
    } cases[] = {
        {"function save_dump(ctx, a, b) {}",
         {"Start dump rom...", "Dump rom finish.", "script_dump_execute error."}},
        {"function cpu_dump(ctx, a, b) {", {"dump core script error\n", "script_dump_execute error."}},
        {"throw \"top level\";", {"dump core script error\n", "script_dump_execute error."}},
        {"function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x8001); }",
         {"Dump rom finish.", "script_dump_execute error."}},
        // Each level a recursion of the compiler: past what the stack holds, a script error, no crash.
        {"x <- " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";", tooDeep},
        {"x <- " + minusSigns + "1;", tooDeep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.substr(0, 60));
        script(c.source);
        const WorkerRun result = run();
        EXPECT_EQ(result.outcome(), 0);
        const QStringList log = result.log();
        ASSERT_GE(log.size(), c.lines.size());
        EXPECT_EQ(log.mid(log.size() - c.lines.size()), c.lines);
        EXPECT_FALSE(std::filesystem::exists(worker.fileName.toStdString()));
    }
}

TEST_F(FamicomThreadTest, UnknownOperationOpensNoScript)
{
    script("function cpu_dump(ctx, a, b) { print(\"ran\"); }");
    worker.operation = 9;
    const WorkerRun result = run();
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log(), (QStringList{"Unknow operate!", "script_dump_execute error."}));
}

TEST_F(FamicomThreadTest, PathsLongerThan260CharactersWork)
{
    std::string folder = dir.path();
    for (int i = 0; i < 6; ++i)
        folder += "/" + std::string(60, char('a' + i));
    std::filesystem::create_directories(folder);
    const std::string scriptPath = folder + "/gb_rom_only_with_a_long_name.nut";
    std::ofstream(scriptPath) << "function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x4000); cpu_read(ctx, 0x4000, 0x4000); }";
    worker.scriptPath = QString::fromStdString(scriptPath);
    worker.fileName = QString::fromStdString(folder + "/dump.gb");
    ASSERT_GT(worker.fileName.size(), 300);
    const WorkerRun result = run();
    EXPECT_EQ(result.outcome(), 1);
    EXPECT_EQ(file_bytes(worker.fileName.toStdString()), rom);
}

TEST_F(FamicomThreadTest, BufferThatCannotBeAllocatedFailsTheRun)
{
    script("function cpu_dump(ctx, a, b) {}");
    worker.romSize = -1;
    const WorkerRun result = run();
    EXPECT_EQ(result.outcome(), 0);
    ASSERT_FALSE(result.log().isEmpty());
    EXPECT_TRUE(result.log().last().startsWith("Can not allocate"));
    EXPECT_FALSE(std::filesystem::exists(worker.fileName.toStdString()));
}

TEST_F(FamicomThreadTest, CancelOutsideAnEraseWaitIsClearedByTheNextRun)
{
    script("function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x8000); }");
    worker.canceled();
    EXPECT_EQ(worker.cancelFlag.loadRelaxed(), 1);
    EXPECT_EQ(run().outcome(), 1);
    EXPECT_EQ(worker.cancelFlag.loadRelaxed(), 0);
}

// Cancel ends a job at its next step: a read saves nothing, a write says what the cartridge may
// hold. Scripts that call natives end at their next call; a loop that calls nothing, or swallows the
// natives' errors, is stopped where it stands.
TEST_F(FamicomThreadTest, CancelEndsAnyJobAtItsNextStep)
{
    const QStringList readCanceled = {"Canceled.", "nothing was saved."};
    const QStringList writeCanceled = {"Canceled.", "The write was canceled: the cartridge may hold part of the new save."};
    enum Trigger { AtFirstProgress, FromAnotherThread };
    struct Case {
        const char *name;
        int32_t operation;
        const char *script; // a mapper of the build, or source of the test's own
        Trigger trigger;
        QStringList lastLines;
    } cases[] = {
        {"GB dump", GB_READ_ROM,
         "function cpu_dump(ctx, size, b) { for (local a = 0; a < size; a += 0x400) cpu_read(ctx, a, 0x400); }",
         AtFirstProgress, readCanceled},
        {"GBA dump", GBA_READ_ROM, "gba.nut", AtFirstProgress, readCanceled},
        {"GBA save read", GBA_READ_RAM, "gba.nut", AtFirstProgress, readCanceled},
        {"GBA save write", GBA_WRITE_RAM, "gba.nut", AtFirstProgress, writeCanceled},
        {"loop that calls nothing", GB_READ_ROM, "function cpu_dump(ctx, a, b) {\n    while (true) {}\n}",
         FromAnotherThread, readCanceled},
        {"loop that swallows the natives' errors", GB_READ_ROM,
         "function cpu_dump(ctx, a, b) { while (true) { try { cpu_read(ctx, 0, 16); } catch (e) {} } }",
         AtFirstProgress, readCanceled},
        {"top-level code that never ends", GB_READ_ROM, "while (true) {}", FromAnotherThread, readCanceled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        worker.operation = c.operation;
        if (c.operation >= GBA_READ_ROM) {
            insertGba("sram", std::vector<uint8_t>(0x400000, 0x47));
            worker.romSize = 0x400000;
            worker.ramType = 0;
            worker.ramSize = 0x8000;
        } else {
            worker.romSize = 0x8000;
        }
        if (std::string(c.script) == "gba.nut")
            worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gba.nut";
        else
            script(c.script);
        const std::string out = dir.file("canceled.out");
        worker.fileName = QString::fromStdString(
            c.operation == GBA_WRITE_RAM ? write_file(dir.file("in.sav"), std::vector<uint8_t>(0x8000, 0x5A)) : out);
        // As the Cancel button does, from another thread while the script runs; or in the worker
        // thread itself, right after the first bytes moved.
        std::thread canceller;
        if (c.trigger == FromAnotherThread) {
            canceller = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                worker.canceled();
            });
        }
        bool moved = false;
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            if (c.trigger == AtFirstProgress && s.kind == WorkerSignal::Progress && s.a > 0 && !moved) {
                moved = true;
                worker.canceled();
            }
        });
        if (canceller.joinable())
            canceller.join();
        EXPECT_TRUE(result.endsWithProgressThenError());
        EXPECT_EQ(result.outcome(), 0);
        const QStringList log = result.log();
        ASSERT_GE(log.size(), c.lastLines.size());
        EXPECT_EQ(log.mid(log.size() - c.lastLines.size()), c.lastLines) << log.join("|").toStdString();
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The stopped scripts left the program whole: the next run works.
    script("function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x8000); }");
    worker.operation = GB_READ_ROM;
    worker.romSize = 0x8000;
    board.sim().control("set-gb-cart rom," + write_file(dir.file("cart.gb"), rom));
    worker.fileName = QString::fromStdString(dir.file("after.gb"));
    EXPECT_EQ(run().outcome(), 1);
    EXPECT_EQ(file_bytes(dir.file("after.gb")), rom);
}

// The in-process drives, except that "DUMP.ROM" reads fail once `readsLeft` went through.
class RefusingDumpReads : public ForwardingPlatform {
public:
    RefusingDumpReads(Platform &real, int readsLeft) : ForwardingPlatform(real), left_(readsLeft) {}
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override
    {
        if (path.size() >= 8 && path.compare(path.size() - 8, 8, "DUMP.ROM") == 0 && left_-- <= 0)
            return -1;
        return real_.readUncached(path, offset, buffer, length, volume);
    }

private:
    int left_;
};

// A board step that fails inside a native is reported by that native in its own words, not by a
// stale error of the script library.
TEST_F(FamicomThreadTest, ABoardStepThatFailsInANativeNamesItself)
{
    RefusingDumpReads refusing(board.drives(), 0);
    struct Case {
        const char *name;
        std::function<void()> fault; // at the first progress of the dump
        const char *error;
    } cases[] = {
        {"DUMP.ROM read refused", [&] { set_platform(&refusing); },
         "cpu_read: the board's DUMP.ROM file could not be read"},
        {"bank switch not taken", [&] { board.drives().drive(InProcessBoard::kRoot)->failWrites = true; },
         "cpu_write: the board did not take the bus writes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board.drives().drive(InProcessBoard::kRoot)->failWrites = false;
        worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gb_mbc5.nut";
        bool faulted = false;
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            if (s.kind == WorkerSignal::Progress && s.a > 0 && !faulted) {
                faulted = true;
                c.fault();
            }
        });
        set_platform(&board.drives());
        EXPECT_EQ(result.outcome(), 0);
        const QString log = result.log().join("|");
        EXPECT_TRUE(log.contains(QString("AN ERROR HAS OCCURRED [%1]").arg(c.error))) << log.toStdString();
        EXPECT_FALSE(log.contains("std_stream")) << log.toStdString();
        EXPECT_FALSE(std::filesystem::exists(worker.fileName.toStdString()));
    }
}

// A canceled write says what the cartridge may hold: nothing of the file while its chip was being
// erased, part of it once the writing began; never that the board took fewer bytes.
TEST_F(FamicomThreadTest, ACanceledWriteSaysWhatTheCartridgeMayHold)
{
    struct Case {
        const char *name;
        int32_t operation;
        const char *cancelAt; // the worker's line; nullptr: its first progress
        QString line;
    } cases[] = {
        {"flash save, erase wait", GBA_WRITE_RAM, "Start erase flash chip...",
         "The write was canceled during the erase: the chip may be erased and holds nothing of the file."},
        {"flash save, writing", GBA_WRITE_RAM, nullptr,
         "The write was canceled: the cartridge may hold part of the new save."},
        {"GB flash, writing", GB_WRITE_FLASH, nullptr,
         "The write was canceled: the cartridge may hold part of the new ROM."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        worker.operation = c.operation;
        if (c.operation == GBA_WRITE_RAM) {
            insertGba("flash64k", rom);
            worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gba.nut";
            worker.ramType = 1;
            worker.ramSize = 0x10000;
        } else {
            insertErasedFlash();
            worker.scriptPath = MORQUIL_RUNTIME_DIR "/mapper/gb_mbc5.nut";
        }
        worker.fileName = QString::fromStdString(write_file(dir.file("in.bin"), std::vector<uint8_t>(0x10000, 0x5A)));
        bool canceled = false;
        const WorkerRun result = run_worker(worker, [&](const WorkerSignal &s) {
            const bool at = c.cancelAt ? s.kind == WorkerSignal::Log && s.text == c.cancelAt
                                       : s.kind == WorkerSignal::Progress && s.a > 0;
            if (at && !canceled) {
                canceled = true;
                worker.canceled();
            }
        });
        EXPECT_EQ(result.outcome(), 0);
        const QStringList log = result.log();
        EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"Canceled.", c.line})) << log.join("|").toStdString();
        EXPECT_FALSE(log.join("|").contains("fewer bytes"));
    }
}

// Recursion without end would take all memory: it is stopped at a fixed depth as a script error.
TEST_F(FamicomThreadTest, RecursionWithoutEndIsStoppedAsAScriptError)
{
    script("function f(n) { return 1 + f(n + 1); }\nfunction cpu_dump(ctx, a, b) { f(0); }");
    const WorkerRun result = run();
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log().mid(result.log().size() - 3),
              (QStringList{"The script nested its calls deeper than 10000 levels and was stopped.", "Dump rom finish.",
                           "script_dump_execute error."}));
    EXPECT_FALSE(std::filesystem::exists(worker.fileName.toStdString()));
    script("function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x8000); }");
    EXPECT_EQ(run().outcome(), 1);
}

// "Verify the data after writing" reads the write back through the same script and compares. A
// board that drops the data without an error passes unnoticed only with the box unticked.
TEST_F(FamicomThreadTest, VerifyReadsTheWriteBackAndFailsAtTheFirstDifference)
{
    struct Case {
        const char *name;
        std::function<void()> insert;
        int32_t operation;
        const char *script;
        int32_t size;
        const char *dataCommand; // CC:NN of the command files that carry the data
    } cases[] = {
        {"GB save", [&] { board.sim().control("set-gb-cart mbc5," + write_file(dir.file("cart.gb"), rom) + ",8192"); },
         GB_WRITE_RAM, "gb_mbc5.nut", 0x2000, "02:0c"},
        {"GBA save", [&] { insertGba("sram", rom); }, GBA_WRITE_RAM, "gba.nut", 0x8000, "03:10"},
        {"GB flash", [&] { insertErasedFlash(); }, GB_WRITE_FLASH, "gb_mbc5.nut", 0x8000, "02:0e"},
        // Four-bit cells: the upper half of every byte of the file differs from what the bus reads.
        {"MBC2 save", [&] { board.sim().control("set-gb-cart mbc2," + write_file(dir.file("cart.gb"), rom)); },
         GB_WRITE_RAM, "gb_mbc2.nut", 0x200, "02:0c"},
        // Two and a half banks: the script reads back whole banks.
        {"GB flash of part of a bank", [&] { insertErasedFlash(); }, GB_WRITE_FLASH, "gb_mbc5.nut", 0xA000, "02:0e"},
    };
    for (const Case &c : cases) {
        for (const bool dropped : {false, true}) {
            for (const bool checked : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (dropped ? ", data dropped" : "")
                                                << (checked ? ", verified" : ""));
                c.insert();
                ASSERT_EQ(board.sim().control(std::string("set-drop-command ") + (dropped ? c.dataCommand : "")), "ok");
                std::vector<uint8_t> data(size_t(c.size));
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = uint8_t(i * 13 + 5);
                worker.operation = c.operation;
                worker.scriptPath = QString(MORQUIL_RUNTIME_DIR "/mapper/") + c.script;
                worker.fileName = QString::fromStdString(write_file(dir.file("in.bin"), data));
                worker.ramSize = c.size;
                worker.ramType = 0;
                worker.flash16Bit = 1;
                worker.checkType = checked;
                const WorkerRun result = run();
                const QStringList log = result.log();
                if (checked && dropped) {
                    EXPECT_EQ(result.outcome(), 0);
                    EXPECT_EQ(log.last(), "Verify failed at 0x0: the cartridge holds other bytes than the file.");
                } else {
                    EXPECT_EQ(result.outcome(), 1) << log.join("|").toStdString();
                    EXPECT_EQ(log.contains("Verify OK."), checked);
                }
                EXPECT_EQ(log.contains("Start verify..."), checked);
                if (checked) {
                    // The read-back reports its progress as any read does, up to the whole size.
                    const auto verifyStart = std::find_if(result.events.begin(), result.events.end(), [](const WorkerSignal &e) {
                        return e.kind == WorkerSignal::Log && e.text == "Start verify...";
                    });
                    const bool whole = std::any_of(verifyStart, result.events.end(), [&](const WorkerSignal &e) {
                        return e.kind == WorkerSignal::Progress && e.a == c.size;
                    });
                    EXPECT_TRUE(whole);
                }
            }
        }
    }
    board.sim().control("set-drop-command ");
}

TEST_F(FamicomThreadTest, EmptyOrMissingFlashImageFailsBeforeAnyErase)
{
    script("function cpu_erase(ctx, a, b) { print(\"erasing\"); }");
    const std::string empty = dir.file("empty.gb");
    std::ofstream(empty).close();
    for (const std::string &image : {empty, dir.file("missing.gb")}) {
        SCOPED_TRACE(image);
        worker.operation = GB_WRITE_FLASH;
        worker.fileName = QString::fromStdString(image);
        const WorkerRun result = run();
        EXPECT_EQ(result.outcome(), 0);
        EXPECT_EQ(result.log(), (QStringList{"Read file :" + worker.fileName, "Read File error."}));
    }
}

TEST_F(FamicomThreadTest, GbaSaveTypeAndSizeChooseTheSaveHandlers)
{
    insertGba("sram", rom);
    // Reads nothing: the run fails for that, after the handlers were chosen.
    script("function save_dump(ctx, a, b) {}");
    struct Case {
        int32_t ramType;
        int32_t ramSize;
        CartReadFn reader;
    } cases[] = {
        {0, 0x10000, gba_sram_read},
        {1, 0x10000, gba_flash64k_read},
        {1, 0x20000, gba_flash128k_read},
        {2, 0x200, gba_eeprom512_read},
        {2, 0x2000, gba_eeprom8k_read},
        // Any other pair keeps the SRAM handlers of the mode init.
        {1, 0x8000, gba_sram_read},
        {2, 0x8000, gba_sram_read},
        {3, 0x200, gba_sram_read},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ramType << " " << c.ramSize);
        worker.operation = GBA_READ_RAM;
        worker.ramType = c.ramType;
        worker.ramSize = c.ramSize;
        cartOps.gbaSaveRead = nullptr;
        run();
        EXPECT_EQ(cartOps.gbaSaveRead, c.reader);
    }
}

// A dump into a FIFO, also behind a link, is refused before the board is asked anything; the FIFO
// stays what it was.
TEST_F(FamicomThreadTest, DumpIntoAFifoIsRefusedBeforeTheBoardIsAsked)
{
    const std::string fifo = dir.file("pipe.sav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink(fifo, dir.file("link.sav"));
    script("function cpu_dump(ctx, a, b) {} function save_dump(ctx, a, b) {}");
    struct Case {
        int32_t operation;
        const char *file;
    } cases[] = {{GB_READ_ROM, "pipe.sav"}, {GB_READ_RAM, "link.sav"}, {GBA_READ_ROM, "link.sav"},
                 {GBA_READ_RAM, "pipe.sav"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " " << c.file);
        worker.operation = c.operation;
        worker.ramSize = 0x2000;
        worker.fileName = QString::fromStdString(dir.file(c.file));
        board.drives().reads.clear();
        board.drives().writes.clear();
        const WorkerRun result = runOnFifo(fifo);
        EXPECT_EQ(result.outcome(), 0);
        EXPECT_EQ(result.log(), QStringList{"The chosen file is not a regular file; nothing was saved."});
        EXPECT_TRUE(board.drives().reads.empty());
        EXPECT_TRUE(board.drives().writes.empty());
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
}

// A save to write that comes from a FIFO fails as an unreadable file would, without waiting for a
// writer.
TEST_F(FamicomThreadTest, SaveFromAFifoFailsWithoutWaiting)
{
    const std::string fifo = dir.file("pipe.sav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    insertGba("sram", rom);
    script("function save_write(ctx, a, b) {}");
    worker.fileName = QString::fromStdString(fifo);
    worker.ramSize = 0x2000;
    for (int32_t operation : {GB_WRITE_RAM, GBA_WRITE_RAM}) {
        SCOPED_TRACE(operation);
        worker.operation = operation;
        const WorkerRun result = runOnFifo(fifo);
        EXPECT_EQ(result.outcome(), 0);
        EXPECT_EQ(result.log(), (QStringList{"Read file :" + worker.fileName, "Read File error."}));
    }
}

// A dump whose file the drive does not take whole (here the file size limit; a full drive alike)
// fails, and an earlier file of that name keeps every byte.
TEST_F(FamicomThreadTest, DumpWhoseFileCannotBeWrittenFailsAndKeepsTheEarlierFile)
{
    script("function cpu_dump(ctx, a, b) { cpu_read(ctx, 0, 0x8000); }");
    const std::vector<uint8_t> earlier(0x1000, 0xE5);
    write_file(worker.fileName.toStdString(), earlier);
    WorkerRun result;
    {
        FileSizeLimit limit(0x4000); // half the dump
        result = run();
    }
    EXPECT_EQ(result.outcome(), 0);
    EXPECT_EQ(result.log().mid(result.log().size() - 2),
              (QStringList{"Save file error.", worker.fileName + ": " + qt_error_string(EFBIG)}));
    EXPECT_EQ(file_bytes(worker.fileName.toStdString()), earlier);
    EXPECT_EQ(run().outcome(), 1) << "the same dump without the limit";
}

} // namespace
