// Command files that reach the board only in part, and a board whose mount goes away under a
// running save write: the workers against morquil-boardsim mounted through FUSE, so that the
// command files take the real Linux write path.
#include "board_detection.h"
#include "cartridge_e2e.h"
#include "famicom_thread.h"
#include "forwarding_platform.h"
#include "fuse_board.h"
#include "hid_transport.h"
#include "platform.h"
#include "update_expectations.h"
#include "update_run.h"
#include "worker_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {


// Mounts a fresh simulator for each case, as the only extra drive, with the Linux platform and the
// board link as at program start.
class FuseBoardPerCase : public ::testing::Test {
protected:
    // False when FUSE can't mount; the test has then failed or been skipped.
    bool mount(const std::vector<std::string> &options)
    {
        drives_.reset();
        board_.reset();
        set_platform(nullptr);
        hid_set_backend(nullptr);
        deviceInfo = DeviceInfo();
        board_ = std::make_unique<FuseBoard>(options);
        if (!board_->mounted()) {
            report_unusable_fuse(*board_);
            return false;
        }
        drives_ = std::make_unique<ScopedEnv>("MORQUIL_EXTRA_DRIVES", board_->root());
        return true;
    }

    void TearDown() override
    {
        set_platform(nullptr);
        drives_.reset();
        board_.reset();
        deviceInfo = DeviceInfo();
    }

    // What a job reported: its outcomes and its log.
    struct Ran {
        std::vector<int> outcomes;
        QStringList lines;
    };

    // The cartridge worker's outcome and log for `job`.
    static Ran runCart(const CartJob &job)
    {
        FamicomThread worker;
        const WorkerRun run = run_cart_job(worker, job);
        return {{run.outcome()}, run.log()};
    }

    std::unique_ptr<FuseBoard> board_;
    TempDir files_;

private:
    std::unique_ptr<ScopedEnv> drives_;
};

// Each job succeeds on a sound board (unless its case says that it can't run twice); then every
// command file of one command reaches the board only in part, and the same job must fail.
TEST_F(FuseBoardPerCase, RunsWhoseCommandFileTheBoardTookOnlyInPartFail)
{
    const std::vector<std::string> gbCart = {
        "--gb-cart", "mbc5," + write_image(files_, "gb.bin", cart_pattern(0x20000, 1)) + ",8192"};
    const CartJob gbDump = {GB_READ_ROM, "gb_mbc5.nut", files_.file("out.gb"), 0x20000, 0x2000};
    const std::string gbSave = write_image(files_, "gb.sav", cart_pattern(0x2000, 2));
    // Each write a save of its own whose byte 0 reads erased: a flash save that was never erased
    // ends the erase wait at once and is programmed over.
    unsigned seed = 3;
    auto flashSaveWrite = [&] {
        std::vector<uint8_t> save = cart_pattern(0x10000, seed++);
        save[0] = 0xFF;
        return runCart({GBA_WRITE_RAM, "gba.nut", write_image(files_, "flash.sav", save), 0x10000, 0x10000, 1});
    };
    auto update = [] {
        const UpdateRecord record = run_update();
        return Ran{record.outcomes, record.lines};
    };
    const std::string olderFirmware = files_.file("older.bin");
    write_file_bytes(olderFirmware, older_firmware(stored_pcb02_image()));

    struct Case {
        const char *what;
        std::vector<std::string> options;
        std::function<Ran()> job;
        bool runsTwice;
        const char *fault;      // short-command
        const char *failedStep; // part of the log line that tells which step failed
    };
    const Case cases[] = {
        {"bus write (bank switch)", gbCart, [&] { return runCart(gbDump); }, true, "02:0D:256",
         "cpu_write: the board did not take the bus writes"},
        {"mode init (GB INIT)", gbCart, [&] { return runCart(gbDump); }, true, "02:01:256", "Initialize device error."},
        {"data write (GB RAM, two of its blocks taken)", gbCart,
         [&] { return runCart({GB_WRITE_RAM, "gb_mbc5.nut", gbSave, 0x20000, 0x2000}); }, true, "02:0C:1024",
         "The board took fewer bytes than asked; the cartridge may hold a partial save."},
        {"flash-save erase",
         {"--gba-cart", write_image(files_, "gba.bin", cart_pattern(0x10000, 9)) + ",flash64k", "--erase-ms", "100"},
         flashSaveWrite, true, "03:07:256", "The board did not take the erase command; nothing was written."},
        // Every checksum reads 0: the top page never reads as written.
        {"bootloader page checksum",
         {"--label", "QRD_PCB02_FW305", "--version", "305", "--bootloader", "msc:BOOT_QRD_V2_400", "--flash-chip",
          "pcb02", "--flash-file", olderFirmware},
         update, false, "F0:E2:256", "Error Write Firmware: 63"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!mount(c.options))
            return;
        if (c.runsTwice) {
            ASSERT_EQ(c.job().outcomes, std::vector<int>{1});
        }
        ASSERT_EQ(board_->control(std::string("set-short-command ") + c.fault), "ok");
        const Ran faulted = c.job();
        EXPECT_EQ(faulted.outcomes, std::vector<int>{0});
        EXPECT_TRUE(faulted.lines.join("|").contains(c.failedStep)) << faulted.lines.join("|").toStdString();
    }
}

// The Linux platform, except that the board's mount is detached lazily once, at the moment a case
// picks: right before a command file is written (after the link's volume check, before the file's
// open) or right after a status-file read.
class DetachingPlatform : public ForwardingPlatform {
public:
    struct Moment {
        std::function<bool(const uint8_t *block)> beforeCommandFile;
        std::function<bool(uint64_t offset)> afterStatusRead;
    };
    DetachingPlatform(Platform &real, FuseBoard &board, Moment moment)
        : ForwardingPlatform(real), board_(board), moment_(std::move(moment))
    {
    }
    bool detached() const { return detached_; }

    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override
    {
        const int64_t got = real_.readUncached(path, offset, buffer, length, volume);
        if (moment_.afterStatusRead && path.size() >= 12 && path.compare(path.size() - 12, 12, "KLOMAPSY.DMP") == 0
            && moment_.afterStatusRead(offset))
            detach();
        return got;
    }
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length, uint64_t volume) override
    {
        if (moment_.beforeCommandFile && length && moment_.beforeCommandFile(data))
            detach();
        return real_.writeCommandFile(path, data, length, volume);
    }

private:
    void detach()
    {
        if (!detached_)
            board_.detach();
        detached_ = true;
    }

    FuseBoard &board_;
    Moment moment_;
    bool detached_ = false;
};

TEST_F(FuseBoardPerCase, SaveWriteToABoardDetachedUnderItFailsAndLeavesNoFileInTheMountFolder)
{
    const std::string save = write_image(files_, "in.sav", cart_pattern(0x8000, 2));
    struct Case {
        const char *when;
        DetachingPlatform::Moment moment;
    };
    const Case cases[] = {
        // The last 4 KiB of the save: a file that lands anywhere but on the board would end the run
        // as a success.
        {"before the save's last command file",
         {[](const uint8_t *block) {
              return block[1] == 0x03 && block[2] == 0x10 && block[4] == 0x00 && block[5] == 0x70;
          },
          nullptr}},
        // The worker's detection has the board's block in hand; the folder is bare from here on.
        {"right after detection read the information block",
         {nullptr, [](uint64_t offset) { return offset == kInfoBlockOffset; }}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        if (!mount({"--gba-cart", write_image(files_, "gba.bin", cart_pattern(0x10000, 1)) + ",sram"}))
            return;
        DetachingPlatform detaching(platform(), *board_, c.moment);
        set_platform(&detaching);

        EXPECT_EQ(runCart({GBA_WRITE_RAM, "gba.nut", save, 0x10000, 0x8000}).outcomes, std::vector<int>{0});

        set_platform(nullptr);
        ASSERT_TRUE(detaching.detached());
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator(board_->root()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

} // namespace
