// Every ending of an update that installs nothing, against the in-process board: what it logs,
// the progress and outcome it reports, and that the bootloader is asked nothing it need not be.
#include "board_detection.h"
#include "in_process_board.h"
#include "temp_dir.h"
#include "update_run.h"

#include <gtest/gtest.h>

namespace {

struct Ending {
    const char *name;
    const char *label;
    const char *version;
    const char *bootloader; // "set-bootloader" value
    int hiddenHidEnumerations;
    QStringList lines;      // after "Start Update firmware."
    bool reboots;           // asked for the bootloader and waited
    int outcome;
    bool startsInBootloader = false;
    bool standInAllowed = true; // MORQUIL_STAND_IN_FIRMWARE=1
};

const QString kReboot = "Reboot to bootloader mode, please wait...";
const QString kNoRelease = "This build carries no firmware release for the board; nothing was installed.";

const Ending kEndings[] = {
    {"PCB02 up to date", "QRD_PCB02_FW310", "310", "msc:BOOT_QRD_V2_400", 0,
     {"Device: QRD_PCB02_FW310", "Do not need update firmware: QRD_PCB02_FW310", "310"}, false, 1},
    {"PCB02 newer than the image", "QRD_PCB02_FW311", "311", "msc:BOOT_QRD_V2_400", 0,
     {"Device: QRD_PCB02_FW311", "Do not need update firmware: QRD_PCB02_FW311", "311"}, false, 1},
    // A number too large for 32 bits counts as the largest one, never as a small or negative one.
    {"PCB02 version beyond 32 bits", "QRD_PCB02_FW39999999999999999999", "310", "msc:BOOT_QRD_V2_400", 0,
     {"Device: QRD_PCB02_FW39999999999999999999", "Do not need update firmware: QRD_PCB02_FW39999999999999999999",
      "2147483647"}, false, 1},
    {"PCB02 version 400 is no PCB02 label", "QRD_PCB02_FW400", "400", "msc:BOOT_QRD_V2_400", 0,
     {"Device: QRD_PCB02_FW400", "Not support your device: QRD_PCB02_FW400"}, false, 0},
    {"unknown board kind", "QRD_F072_FW400", "400", "msc:BOOT_QRD_V2_400", 0,
     {"Device: QRD_F072_FW400", "Not support your device: QRD_F072_FW400"}, false, 0},
    {"L072 up to date by its information block", "QRD_L072_FW402", "20220207", "hid:BOOT_QRD_L072_V002", 0,
     {"Device: QRD_L072_FW402", "Do not need update firmware: QRD_L072_FW402", "20220207"}, false, 1},
    {"drive bootloader of another kind", "QRD_PCB02_FW305", "305", "msc:BOOT_QRD_V3_100", 0,
     {"Device: QRD_PCB02_FW305", kReboot, "Bootloader not support."}, true, 0},
    {"drive bootloader with an HID bootloader's label", "QRD_PCB02_FW305", "305", "msc:BOOT_QRD_V2_V002", 0,
     {"Device: QRD_PCB02_FW305", kReboot, "Bootloader not support."}, true, 0},
    {"HID bootloader of another kind", "QRD_PCB02_FW309", "309", "hid:BOOT_QRD_V2_400", 0,
     {"Device: QRD_PCB02_FW309", kReboot, "Bootloader not support."}, true, 0},
    {"board still not in its bootloader", "QRD_PCB02_FW305", "305", "msc:QRD_PCB02_FW305", 0,
     {"Device: QRD_PCB02_FW305", kReboot, "Please try again."}, true, 0},
    // Both HID tries of both detections miss the board, whose drive is gone meanwhile.
    {"board gone after the reboot", "QRD_PCB02_FW305", "305", "hid:BOOT_QRD_V2_V002", 4,
     {"Device: QRD_PCB02_FW305", kReboot, "Can not found dump device."}, true, 0},
    // The build's stand-in images reach no board unasked, neither one to be rebooted nor one
    // already in its bootloader.
    {"stand-in images for an older board", "QRD_PCB02_FW305", "305", "msc:BOOT_QRD_V2_400", 0,
     {"Device: QRD_PCB02_FW305", kNoRelease}, false, 0, false, false},
    {"stand-in images for a board in its bootloader", "QRD_PCB02_FW305", "305", "hid:BOOT_QRD_V2_V002", 0,
     {"Device: BOOT_QRD_V2_V002", kNoRelease}, false, 0, true, false},
};

} // namespace

TEST(UpdateEndings, EachEndingLogsReportsAndLeavesTheBoardAsItSays)
{
    for (const Ending &ending : kEndings) {
        SCOPED_TRACE(ending.name);
        InProcessBoard board;
        for (const std::string &line : {std::string("set-label ") + ending.label, std::string("set-version ") + ending.version,
                                       std::string("set-bootloader ") + ending.bootloader})
            ASSERT_EQ(board.sim().control(line), "ok") << line;
        board.hid().hideFromEnumerations(ending.hiddenHidEnumerations);
        if (ending.startsInBootloader) {
            ASSERT_EQ(board.sim().control("enter-bootloader"), "ok");
        }
        ScopedEnv standIn("MORQUIL_STAND_IN_FIRMWARE", ending.standInAllowed ? "1" : "");

        const UpdateRecord record = run_update();

        EXPECT_EQ(record.lines, QStringList{"Start Update firmware."} + ending.lines);
        EXPECT_EQ(record.progress, (ending.reboots ? progress_steps(0, 20) : QStringList()) + QStringList{"1/1"});
        EXPECT_EQ(record.outcomes, std::vector<int>{ending.outcome});
        EXPECT_EQ(board.sim().control("events"), ending.reboots ? "ok boot" : "ok");
        EXPECT_TRUE(images_as_stored());
    }
}

TEST(UpdateEndings, NoBoardAtAll)
{
    InProcessBoard board;
    board.drives().removeDrive(InProcessBoard::kRoot);
    const UpdateRecord record = run_update();
    EXPECT_EQ(record.sequence, QStringList({"log Start Update firmware.", "log Can not found dump device.",
                                            "progress 1/1", "error 0"}));
}
