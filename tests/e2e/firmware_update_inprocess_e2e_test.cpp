// Whole firmware updates against the in-process board: through the HID bootloader (the fake HID
// device) and as a drive, also where a command file must fail on cue, and once through the Update tab.
#include "board_detection.h"
#include "console.h"
#include "console_lines.h"
#include "firmware_update_tab.h"
#include "forwarding_platform.h"
#include "in_process_board.h"
#include "platform.h"
#include "temp_dir.h"
#include "update_expectations.h"
#include "update_run.h"
#include "update_thread.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An ASSERT in a void helper returns only from the helper, so the calling test continues after a
// refused line.
void control(InProcessBoard &board, const std::string &line)
{
    ASSERT_EQ(board.sim().control(line), "ok") << line;
}

// Has the simulator save its flash to a temp file and reads that file back. A failed save shows up
// as an EXPECT failure.
std::vector<uint8_t> flash_of(InProcessBoard &board)
{
    TempDir dir;
    EXPECT_EQ(board.sim().control("save-flash " + dir.file("flash.bin")), "ok");
    return file_bytes(dir.file("flash.bin"));
}

// Loads `bytes` as the simulator's flash through a temp file.
void set_flash(InProcessBoard &board, const std::vector<uint8_t> &bytes)
{
    TempDir dir;
    write_file_bytes(dir.file("flash.bin"), bytes);
    control(board, "set-flash-file " + dir.file("flash.bin"));
}

// Another platform (the in-process drives), except that the command file carrying SYS_UPDATE_INIT
// can't be written.
class RefusingUpdateInit : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // Refuses only a command file whose bytes 1 and 2 are kSysCommandClass and SYS_UPDATE_INIT.
    // The length check makes sure byte 2 exists, and every other file is passed to the wrapped
    // platform.
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length, uint64_t volume) override
    {
        if (length >= 3 && data[1] == kSysCommandClass && data[2] == SYS_UPDATE_INIT)
            return -1;
        return real_.writeCommandFile(path, data, length, volume);
    }
};

} // namespace

// For each board, flash starts as older firmware with one page preset. The update must log the
// expected lines and progress, send the expected page events, leave the flash equal to the image
// and return the board to application mode.
TEST(FirmwareUpdateInProcess, EachBoardGetsItsImageFromTheTopPageDown)
{
    struct Row {
        const char *name;
        const char *label;
        const char *version;
        bool startsInBootloader;
        const char *bootloader;
        const char *chip;
        bool l072Image;
    };
    const Row rows[] = {
        {"PCB02 board", "QRD_PCB02_FW305", "305", false, "hid:BOOT_QRD_V2_V002", "pcb02", false},
        {"L072 board", "QRD_L072_FW401", "20220101", false, "hid:BOOT_QRD_L072_V002", "l072", true},
        {"L072 board starting in its bootloader", "QRD_L072_FW401", "20220101", true, "hid:BOOT_QRD_L072_V002", "l072", true},
        // The application label already chose the L072 image.
        {"L072 application with a V2 bootloader label", "QRD_L072_FW401", "20220101", false, "hid:BOOT_QRD_V2_V002", "l072", true},
        // As a drive the PCB02 image goes out whatever the application label said.
        {"L072 application with a drive bootloader", "QRD_L072_FW401", "20220101", false, "msc:BOOT_QRD_V2_400", "pcb02", false},
    };
    // A page that already reads as the row's erased flash is written without an erase.
    constexpr int kErasedPage = 5;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A bootloader string without the "hid:" prefix takes the drive path.
        const bool hid = QString(row.bootloader).startsWith("hid:");
        InProcessBoard board;
        control(board, std::string("set-label ") + row.label);
        control(board, std::string("set-version ") + row.version);
        control(board, std::string("set-bootloader ") + row.bootloader);
        control(board, std::string("set-flash-chip ") + row.chip);
        const std::vector<uint8_t> image = row.l072Image ? stored_l072_image() : stored_pcb02_image();
        // Whole pages only: the image size divided by kFlashPageSize.
        const int pages = static_cast<int>(image.size() / kFlashPageSize);
        std::vector<uint8_t> flash = older_firmware(image);
        // Page 5 is filled with 0x00 for the L072 image and 0xFF for the PCB02 image, so it
        // already reads as erased for that row.
        std::fill_n(flash.begin() + kErasedPage * kFlashPageSize, kFlashPageSize, row.l072Image ? 0x00 : 0xFF);
        set_flash(board, flash);
        // A board that starts in its bootloader logs the bootloader name without "hid:" (mid(4))
        // and logs no reboot line.
        if (row.startsInBootloader)
            control(board, "enter-bootloader");

        const UpdateRecord record = run_update();

        QStringList lines = {"Start Update firmware."};
        lines << (row.startsInBootloader ? QString("Device: ") + QString(row.bootloader).mid(4)
                                         : QString("Device: ") + row.label);
        if (!row.startsInBootloader)
            lines << "Reboot to bootloader mode, please wait...";
        lines << "Start update firmware." << (hid ? "Updating...(HID)" : "Updating...(USB MSC)");
        EXPECT_EQ(record.lines, lines + success_lines(pages - 1, 0) + QStringList{"Update firmware successful."});
        // In rows that start in the application, the first 21 progress entries are skipped before
        // the page steps are compared.
        EXPECT_EQ(record.progress.mid(row.startsInBootloader ? 0 : 21), progress_steps(1, pages) + QStringList{"100/100"});
        EXPECT_EQ(record.outcomes, std::vector<int>{1});
        // L072 flash erases 128 bytes at a time: every page takes eight erases, page 0 too.
        std::vector<PageExpectation> written =
            row.l072Image ? all_pages(pages, 8, 128, false) : all_pages(pages, 1, 0, true);
        // The list runs from the top page down, so page 5 sits at index pages-1-5. With 64 pages
        // that is index 58, whose erase count becomes 0.
        written[pages - 1 - kErasedPage].eraseCount = 0;
        // "boot " appears only when the update had to reboot the board, and "init " only on the
        // drive path.
        EXPECT_EQ(board.sim().control("events"), std::string(row.startsInBootloader ? "ok " : "ok boot ") +
                                                     (hid ? "" : "init ") + "E:8004000" + page_events(pages, written) +
                                                     " app");
        EXPECT_TRUE(flash_of(board) == image);
        EXPECT_TRUE(images_as_stored());
        EXPECT_EQ(board.sim().control("mode"), "ok application");
    }
}

// A page that never reads back as written ends a HID update with an error. The event list stops at
// the second C with no app event, so the board stays in its bootloader.
TEST(FirmwareUpdateHid, PageThatStaysWrongFailsWithoutReboot)
{
    InProcessBoard board;
    control(board, "set-label QRD_PCB02_FW305");
    control(board, "set-bootloader hid:BOOT_QRD_V2_V002");
    control(board, "stuck-page 8013C00");
    const UpdateRecord record = run_update();

    EXPECT_EQ(record.lines.mid(5), QStringList({"Error Write Firmware: 63", "Upgrade firmware failed!"}));
    EXPECT_EQ(record.sequence.mid(record.sequence.size() - 2), QStringList({"progress 1/1", "error 0"}));
    EXPECT_EQ(board.sim().control("events"), "ok boot E:8004000 C:8013C00 W:8013C00+400 C:8013C00");
    EXPECT_EQ(board.sim().control("mode"), "ok bootloader");
    EXPECT_TRUE(images_as_stored());
}

// With the update-init command file refused, the run logs the init error and goes on over USB MSC
// to exactly one outcome. The board's events never show "init".
TEST(FirmwareUpdateMassStorage, FailedUpdateInitIsLoggedAndTheUpdateGoesOnToItsOneOutcome)
{
    struct Row {
        const char *name;
        bool stuckPage;
        std::vector<int> outcomes;
    };
    for (const Row &row : {Row{"then succeeds", false, {1}}, Row{"then fails", true, {0}}}) {
        SCOPED_TRACE(row.name);
        InProcessBoard board;
        control(board, "set-label QRD_PCB02_FW305");
        set_flash(board, older_firmware(stored_pcb02_image()));
        if (row.stuckPage)
            control(board, "stuck-page 8004000");
        RefusingUpdateInit refusing(board.drives());
        set_platform(&refusing);

        const UpdateRecord record = run_update();
        // Restored before flash_of reads the result, so later calls use the plain drives.
        set_platform(&board.drives());

        EXPECT_EQ(record.outcomes, row.outcomes);
        const int start = record.sequence.indexOf("log Start update firmware.");
        ASSERT_GE(start, 0);
        EXPECT_EQ(record.sequence.mid(start, 3),
                  QStringList({"log Start update firmware.", "log Update init error.", "log Updating...(USB MSC)"}));
        EXPECT_EQ(record.lines.last(), row.stuckPage ? "Upgrade firmware failed!" : "Update firmware successful.");
        EXPECT_EQ(board.sim().control("events").find("init"), std::string::npos);
        if (!row.stuckPage) {
            EXPECT_TRUE(flash_of(board) == stored_pcb02_image());
        }
        EXPECT_TRUE(images_as_stored());
    }
}

// Every log line reaching the tab is recorded along with whether the button was already enabled or
// an outcome line already shown. None may be marked, so the tab looks busy until the last line.
TEST(FirmwareUpdateMassStorage, AFailedUpdateInitLeavesTheTabBusyUntilTheUpdatesEnd)
{
    InProcessBoard board;
    control(board, "set-label QRD_PCB02_FW305");
    set_flash(board, older_firmware(stored_pcb02_image()));
    RefusingUpdateInit refusing(board.drives());
    set_platform(&refusing);
    ShortUpdateWaits waits(1);

    FirmwareUpdateTab tab;
    auto outcomeLines = [&tab] {
        return consoleLines(tab.console).filter(QRegularExpression("^>(Success!|Operation failure\\.)$"));
    };
    // Each line of the run as it reached the tab, marked when the tab looked finished by then.
    QStringList seen;
    QObject::connect(tab.thread, &UpdateThread::log, &tab, [&](const QString &line) {
        seen << line + (tab.updateButton->isEnabled() ? " [button on]" : "") +
                    (outcomeLines().isEmpty() ? "" : " [outcome shown]");
    });
    tab.updateButton->click();
    // Spins the event loop for up to 60 s until the tab enables its button again.
    EXPECT_TRUE(QTest::qWaitFor([&tab] { return tab.updateButton->isEnabled(); }, 60000));
    EXPECT_TRUE(tab.thread->wait(10000));
    // Delivers any still queued log signals before `seen` is checked.
    QCoreApplication::processEvents();
    set_platform(&board.drives());

    const QStringList marked = seen.filter(" [");
    EXPECT_TRUE(marked.isEmpty()) << qPrintable(marked.join('\n'));
    EXPECT_TRUE(seen.contains("Update init error."));
    EXPECT_EQ(seen.last(), "Update firmware successful.");
    EXPECT_EQ(outcomeLines(), QStringList{">Success!"});
    // The console ends with ">Success!" followed by kSeparatorLines, four lines in all.
    EXPECT_EQ(consoleLines(tab.console).mid(consoleLines(tab.console).size() - 4),
              QStringList({">Success!"}) + kSeparatorLines);
    EXPECT_TRUE(flash_of(board) == stored_pcb02_image());
}

// Two boards with different ids are updated one after the other. Each must receive an image keyed
// with its own id, and the stored images must be unchanged after each.
TEST(FirmwareUpdateTwoBoards, EachIsSentTheImageKeyedWithItsOwnId)
{
    // The first board fails half-way over HID; the second, another id, is updated as a drive.
    {
        InProcessBoard first;
        control(first, "set-board-id 0123456789abcdef");
        control(first, "set-label QRD_PCB02_FW305");
        control(first, "set-bootloader hid:BOOT_QRD_V2_V002");
        set_flash(first, older_firmware(stored_pcb02_image()));
        control(first, "stuck-page 8008000"); // page 16
        EXPECT_EQ(run_update().outcomes, std::vector<int>{0});
        const std::vector<uint8_t> flash = flash_of(first);
        const std::vector<uint8_t> image = stored_pcb02_image();
        // Counting 1024 bytes per page, pages 17 and up were written before page 16 failed.
        EXPECT_TRUE(std::equal(image.begin() + 17 * 1024, image.end(), flash.begin() + 17 * 1024));
    }
    // Checked between the boards: the first, failed update must leave the stored images unchanged.
    EXPECT_TRUE(images_as_stored());
    {
        InProcessBoard second;
        control(second, "set-board-id f0e1d2c3b4a59687");
        control(second, "set-label QRD_PCB02_FW305");
        set_flash(second, older_firmware(stored_pcb02_image()));
        EXPECT_EQ(run_update().outcomes, std::vector<int>{1});
        EXPECT_TRUE(flash_of(second) == stored_pcb02_image());
    }
    EXPECT_TRUE(images_as_stored());
}
