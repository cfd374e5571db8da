/*
 * Tests the HID transport against FakeHidBoard, installed as the backend before each test and
 * removed after it. hid_open enumerates devices that match the vendor, product, usage page and
 * usage filters, up to a maximum. hid_send and hid_recv then address the opened devices by index.
 * The tests pin the payload limit, how replies are cut to the caller's length, what timeouts and
 * transfer errors return and print, and that detect_device tells of a permission refusal once per
 * process.
 */
#include "board_detection.h"
#include "fake_hid_board.h"
#include "hid_transport.h"
#include "in_process_board.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// These are the fake board's ids, which show as 0483:5750 in the permission text below.
constexpr int kVid = FakeHidBoard::kVendorId;
constexpr int kPid = FakeHidBoard::kProductId;

// Same vendor and product as the board, another top-level collection.
const HidDeviceInfo kSibling = {"fake-hid/sibling", kVid, kPid, 0x0001, 0x06};

class HidTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This label makes the reply to a label request start with "BOOT".
        model.setLabel("BOOT_QRD_V2_V002");
        hid.setPresent(true);
        hid_set_backend(&hid);
        ASSERT_EQ(hid_open(1, kVid, kPid, -1, -1), 1);
    }
    // Clearing the backend keeps later tests off this fixture's fake.
    void TearDown() override { hid_set_backend(nullptr); }

    // Sends HID_GET_LABEL and receives its reply with `length`.
    int askLabel(uint8_t *reply, unsigned length)
    {
        // A full report with the request in byte 0 and zeros after it; the send reports all 64
        // bytes.
        uint8_t request[kHidReportSize] = {HID_GET_LABEL};
        EXPECT_EQ(hid_send(0, request, sizeof request, kHidTimeoutMs), 64);
        return hid_recv(0, reply, length, kHidTimeoutMs);
    }

    BoardModel model;
    FakeHidBoard hid{model};
};

// 515 bytes are the most a send or receive takes; 516 is refused before anything reaches the
// device.
TEST_F(HidTransport, PayloadOfAtMost515Bytes)
{
    std::vector<uint8_t> payload(516, 0);
    payload[0] = 0x7E;
    EXPECT_EQ(hid_send(0, payload.data(), 515, kHidTimeoutMs), 515);
    EXPECT_EQ(hid_send(0, payload.data(), 516, kHidTimeoutMs), -1);
    EXPECT_EQ(hid_recv(0, payload.data(), 516, kHidTimeoutMs), -1);
    // A length whose length + 1 wraps to 0 is refused like any other.
    EXPECT_EQ(hid_send(0, payload.data(), 0xFFFFFFFFu, kHidTimeoutMs), -1);
    EXPECT_EQ(hid_recv(0, payload.data(), 0xFFFFFFFFu, kHidTimeoutMs), -1);
    ASSERT_EQ(hid.receivedReports().size(), 1u); // the refused one never reached the device
    EXPECT_EQ(hid.receivedReports()[0].size(), 515u);
}

// Lengths of 64 and 4 return exactly that many bytes, and the byte just past them keeps its 0xEE
// fill.
TEST_F(HidTransport, ReplyIsCutToTheCallersLength)
{
    struct Row {
        unsigned length;
        int result;
    };
    for (Row row : {Row{64, 64}, Row{4, 4}}) {
        SCOPED_TRACE(row.length);
        uint8_t reply[kHidReportSize + 1];
        std::fill(std::begin(reply), std::end(reply), 0xEE);
        EXPECT_EQ(askLabel(reply, row.length), row.result);
        // The report id is dropped: the label starts at byte 0.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(reply), 4), "BOOT");
        EXPECT_EQ(reply[row.length], 0xEE);
    }
}

// After set-up only index 0 is open, so 1 and -1 are refused.
TEST_F(HidTransport, OnlyOpenDevicesCanBeUsed)
{
    uint8_t payload[kHidReportSize] = {};
    EXPECT_EQ(hid_send(1, payload, sizeof payload, kHidTimeoutMs), -1);
    EXPECT_EQ(hid_recv(-1, payload, sizeof payload, kHidTimeoutMs), -1);
    // A new hid_open with a maximum of 0 opens nothing, after which index 0 fails as well.
    EXPECT_EQ(hid_open(0, kVid, kPid, -1, -1), 0);
    EXPECT_EQ(hid_send(0, payload, sizeof payload, kHidTimeoutMs), -1);
    EXPECT_EQ(hid_recv(0, payload, sizeof payload, kHidTimeoutMs), -1);
}

TEST_F(HidTransport, OpenMatchesFiltersAndStopsAtMax)
{
    hid.addDevice(kSibling); // enumerated before the board
    struct Row {
        int max, vid, pid, usagePage, usage;
        std::vector<std::string> opened;
    };
    const std::string board = FakeHidBoard::kBoardPath;
    // The sibling comes first, so a maximum of 1 opens it alone; 0 acts like -1 for every filter.
    // The board's usage page picks only the board, the sibling's usage picks only the sibling, and
    // a wrong vendor or product opens nothing.
    const Row rows[] = {
        {1, kVid, kPid, -1, -1, {kSibling.path}},
        {5, kVid, kPid, -1, -1, {kSibling.path, board}},
        {5, 0, 0, 0, 0, {kSibling.path, board}},
        {5, kVid, kPid, FakeHidBoard::kUsagePage, -1, {board}},
        {5, kVid, kPid, -1, kSibling.usage, {kSibling.path}},
        {5, 0x1234, -1, -1, -1, {}},
        {5, kVid, 0x5751, -1, -1, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.max << " " << row.vid << " " << row.pid << " "
                                        << row.usagePage << " " << row.usage);
        // openedPaths() keeps every path opened so far, so only those after before belong to this
        // row.
        size_t before = hid.openedPaths().size();
        EXPECT_EQ(hid_open(row.max, row.vid, row.pid, row.usagePage, row.usage), int(row.opened.size()));
        std::vector<std::string> opened = hid.openedPaths();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<long>(before), opened.end()), row.opened);
    }
}

// A dropped reply makes hid_recv report 0, a timed-out send makes hid_send report 0, and either
// way the next label request works.
TEST_F(HidTransport, TimeOutsGiveZeroAndTheDeviceStaysUsable)
{
    uint8_t reply[kHidReportSize];
    hid.dropReplies(1);
    EXPECT_EQ(askLabel(reply, sizeof reply), 0);
    EXPECT_EQ(askLabel(reply, sizeof reply), 64);

    hid.timeOutNextSend();
    uint8_t request[kHidReportSize] = {HID_GET_LABEL};
    EXPECT_EQ(hid_send(0, request, sizeof request, kHidTimeoutMs), 0);
    EXPECT_EQ(askLabel(reply, sizeof reply), 64);
}

// A failed transfer reports -1 and prints the errno number with the system's text; EIO is 5 here.
TEST_F(HidTransport, TransferErrorsArePrintedWithTheSystemErrorText)
{
    uint8_t report[kHidReportSize] = {HID_GET_LABEL};
    for (bool sending : {true, false}) {
        SCOPED_TRACE(sending);
        hid.failNextTransfer(EIO);
        testing::internal::CaptureStdout();
        int result = sending ? hid_send(0, report, sizeof report, kHidTimeoutMs)
                             : hid_recv(0, report, sizeof report, kHidTimeoutMs);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "err 5: Input/output error\n");
    }
}

TEST_F(HidTransport, ABoardOutOfReachForWantOfPermissionIsToldOnceWithTheFix)
{
    const std::string told =
        "HID device 0483:5750 at fake-hid/board can't be opened: Permission denied. To reach it as a "
        "normal user, copy 70-morquil.rules (packaging/udev/ in the sources, lib/udev/rules.d/ of the "
        "installation) to /etc/udev/rules.d/ and run 'sudo udevadm control --reload-rules && sudo udevadm "
        "trigger'.\n";
    struct Row {
        int refusal;
        std::string printed;
    };
    // Only EACCES prints the advice, and only the first time.
    const Row rows[] = {
        {EBUSY, ""},   // some other failure: nothing to fix with a rule
        {EACCES, told},
        {EACCES, ""},  // once per process
    };
    InProcessDrives noDrives;
    set_platform(&noDrives);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.refusal);
        hid.refuseOpens(row.refusal);
        testing::internal::CaptureStdout();
        EXPECT_EQ(hid_open(1, kVid, kPid, -1, -1), 0);
        EXPECT_FALSE(detect_device()); // tries twice, then finds no drive
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
    }
    // With opens allowed again, detect_device finds the board.
    hid.refuseOpens(0);
    EXPECT_TRUE(detect_device());
    set_platform(nullptr);
}

} // namespace
