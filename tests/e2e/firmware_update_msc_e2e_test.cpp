// Whole firmware updates over the mass-storage path, against morquil-boardsim mounted through FUSE.
#include "board_detection.h"
#include "fuse_board.h"
#include "update_expectations.h"
#include "update_run.h"

#include <gtest/gtest.h>

namespace {

// Each test starts a simulated board that runs FW305 and has an MSC bootloader. The helpers move
// the board's flash contents in and out through files in a per-test temporary directory.
class FirmwareUpdateMsc : public FuseBoardTest {
protected:
    // The label and version make the board older than the stored image, whose application reports
    // QRD_PCB02_FW310 once flashed. The bootloader option gives a reboot target labelled
    // BOOT_QRD_V2_400.
    std::vector<std::string> simOptions() const override
    {
        return {"--board-id", "0011223344556677", "--label", "QRD_PCB02_FW305", "--version", "305",
                "--bootloader", "msc:BOOT_QRD_V2_400", "--flash-chip", "pcb02"};
    }

    // A failed ASSERT_EQ here returns from this helper only, and the calling test goes on to fail
    // on its own expectations.
    void setFlash(const std::vector<uint8_t> &bytes)
    {
        write_file_bytes(files.file("flash-in.bin"), bytes);
        ASSERT_EQ(board().control("set-flash-file " + files.file("flash-in.bin")), "ok");
    }

    // Has the board dump its flash to a file and reads that file back. EXPECT_EQ is used because
    // gtest's ASSERT macros cannot appear in a function that returns a value.
    std::vector<uint8_t> flash()
    {
        EXPECT_EQ(board().control("save-flash " + files.file("flash-out.bin")), "ok");
        return file_bytes(files.file("flash-out.bin"));
    }

    TempDir files;
};

} // namespace

// With the label already at FW310 the update stops after the version check: one progress step,
// outcome 1, no bootloader events and the board still in its application.
TEST_F(FirmwareUpdateMsc, BoardAlreadyUpToDateInstallsNothing)
{
    ASSERT_EQ(board().control("set-label QRD_PCB02_FW310"), "ok");
    const UpdateRecord record = run_update();

    EXPECT_EQ(record.lines, QStringList({"Start Update firmware.", "Device: QRD_PCB02_FW310",
                                         "Do not need update firmware: QRD_PCB02_FW310", "310"}));
    EXPECT_EQ(record.progress, QStringList{"1/1"});
    EXPECT_EQ(record.outcomes, std::vector<int>{1});
    EXPECT_EQ(board().control("events"), "ok");
    EXPECT_EQ(board().control("mode"), "ok application");
}

TEST_F(FirmwareUpdateMsc, OlderBoardIsProgrammedFromTheTopPageDownAndRestarted)
{
    setFlash(older_firmware(stored_pcb02_image()));
    const UpdateRecord record = run_update();

    EXPECT_EQ(record.lines, QStringList({"Start Update firmware.", "Device: QRD_PCB02_FW305",
                                         "Reboot to bootloader mode, please wait...", "Start update firmware.",
                                         "Updating...(USB MSC)"}) +
                                success_lines(63, 0) + QStringList{"Update firmware successful."});
    EXPECT_EQ(record.progress, progress_steps(0, 20) + progress_steps(1, 64) + QStringList{"100/100"});
    EXPECT_EQ(record.outcomes, std::vector<int>{1});
    // After the reboot and init, E:8004000 erases page 0 at the application base. Then each page
    // from 63 down is checked, erased once, written with 0x400 bytes and checked again. Page 0 is
    // the exception: that first erase left it reading erased, so it is written with no erase of
    // its own.
    EXPECT_EQ(board().control("events"),
              "ok boot init E:8004000" + page_events(64, all_pages(64, 1, 0, true)) + " app");
    EXPECT_TRUE(flash() == stored_pcb02_image());
    EXPECT_TRUE(images_as_stored());

    // The new application runs and tells its own label.
    EXPECT_EQ(board().control("mode"), "ok application");
    ASSERT_TRUE(detect_device());
    EXPECT_EQ(deviceInfo.boardLabel, "QRD_PCB02_FW310");
}

// Entering the bootloader first makes the device report the bootloader label. The update then
// skips the version check and the reboot, and its progress starts straight at the first page step.
TEST_F(FirmwareUpdateMsc, BoardInItsBootloaderIsProgrammedWithoutVersionTestOrReboot)
{
    setFlash(older_firmware(stored_pcb02_image()));
    ASSERT_EQ(board().control("enter-bootloader"), "ok");
    const UpdateRecord record = run_update();

    EXPECT_EQ(record.lines.mid(0, 4), QStringList({"Start Update firmware.", "Device: BOOT_QRD_V2_400",
                                                   "Start update firmware.", "Updating...(USB MSC)"}));
    EXPECT_EQ(record.lines.last(), "Update firmware successful.");
    EXPECT_EQ(record.progress.first(), "1/64");
    EXPECT_EQ(record.outcomes, std::vector<int>{1});
    EXPECT_TRUE(flash() == stored_pcb02_image());
    EXPECT_EQ(board().control("mode"), "ok application");
}

TEST_F(FirmwareUpdateMsc, MatchingPagesAreSkippedAndErasedOnesWrittenWithoutErase)
{
    std::vector<uint8_t> flash = stored_pcb02_image();
    std::fill_n(flash.begin() + 40 * 1024, 1024, 0x00); // wrong
    std::fill_n(flash.begin() + 20 * 1024, 1024, 0xFF); // reads erased
    setFlash(flash);
    const UpdateRecord record = run_update();

    EXPECT_EQ(record.lines.mid(5), QStringList({"Update success for bank: 40", "Update success for bank: 20",
                                                "Update success for bank: 0", "Update firmware successful."}));
    EXPECT_EQ(record.progress.mid(21, 64), progress_steps(1, 64));
    // Only three pages do more than a checksum. Page 40 is erased once and written. Pages 20 and 0
    // are written with no erase, page 0 because the E:8004000 at the start already erased it.
    EXPECT_EQ(board().control("events"),
              "ok boot init E:8004000" + page_events(64, {{40, 1, 0}, {20, 0, 0}, {0, 0, 0}}) + " app");
    // this-> is needed because the local vector named flash hides the member function.
    EXPECT_TRUE(this->flash() == stored_pcb02_image());
}

TEST_F(FirmwareUpdateMsc, PageThatStaysWrongFailsAndTheNextRunGoesOnFromTheBootloader)
{
    setFlash(older_firmware(stored_pcb02_image()));
    // 0x800D000 is page 36 because 0x800D000 - 0x8004000 = 0x9000 = 36 × 0x400.
    ASSERT_EQ(board().control("stuck-page 800D000"), "ok"); // page 36
    const UpdateRecord record = run_update();

    EXPECT_EQ(record.lines.mid(5), success_lines(63, 37) + QStringList({"Error Write Firmware: 36",
                                                                        "Upgrade firmware failed!"}));
    EXPECT_EQ(record.sequence.mid(record.sequence.size() - 4),
              QStringList({"log Error Write Firmware: 36", "log Upgrade firmware failed!", "progress 1/1", "error 0"}));
    EXPECT_EQ(board().control("events").find(" app"), std::string::npos);
    EXPECT_EQ(board().control("mode"), "ok bootloader");
    EXPECT_TRUE(images_as_stored());

    // Again: found in its bootloader, no reboot; the pages already written are skipped.
    ASSERT_EQ(board().control("clear-events"), "ok");
    const UpdateRecord again = run_update();
    EXPECT_EQ(again.lines, QStringList({"Start Update firmware.", "Device: BOOT_QRD_V2_400", "Start update firmware.",
                                        "Updating...(USB MSC)", "Error Write Firmware: 36", "Upgrade firmware failed!"}));
    EXPECT_EQ(again.outcomes, std::vector<int>{0});
    // rfind at position 0 checks that the events start with this prefix: init with no boot, the
    // erase of page 0, then checksums of page 63 (0x8004000 + 63 × 0x400 = 0x8013C00) and page 62.
    // No erase comes between them, so the top pages written by the first run are skipped.
    EXPECT_EQ(board().control("events").rfind("ok init E:8004000 C:8013C00 C:8013800", 0), 0u);
    EXPECT_TRUE(images_as_stored());
}
