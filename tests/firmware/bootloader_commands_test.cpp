// What the bootloader commands put on the wire: HID reports and command blocks, byte for byte.
#include "board_detection.h"
#include "bootloader_commands.h"
#include "hid_transport.h"
#include "in_process_board.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// `head` followed by zeros up to `size` bytes.
Bytes padded(Bytes head, size_t size)
{
    head.resize(size, 0);
    return head;
}

Bytes counting(size_t size)
{
    Bytes data(size);
    std::iota(data.begin(), data.end(), uint8_t(1));
    return data;
}

// The board in its HID bootloader, opened as detection would.
class HidCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(board.sim().control("set-bootloader hid:BOOT_QRD_V2_V002"), "ok");
        ASSERT_EQ(board.sim().control("enter-bootloader"), "ok");
        ASSERT_TRUE(detect_device());
        ASSERT_TRUE(deviceInfo.hidMode);
        sent = board.hid().receivedReports().size();
    }
    // Reports received since SetUp.
    std::vector<Bytes> reports()
    {
        const std::vector<Bytes> all = board.hid().receivedReports();
        return std::vector<Bytes>(all.begin() + static_cast<long>(sent), all.end());
    }

    InProcessBoard board;
    size_t sent = 0;
};

// The board in its drive bootloader, found as a drive.
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(board.sim().control("enter-bootloader"), "ok");
        ASSERT_TRUE(detect_device());
        ASSERT_FALSE(deviceInfo.hidMode);
        board.model().clearAcceptedBlocks();
    }
    std::vector<Bytes> blocks() { return board.model().acceptedBlocks(); }

    InProcessBoard board;
};

// A command block's payload: bytes 1-509 (byte 0 and the CRC belong to the transport).
Bytes payload(const Bytes &block)
{
    return Bytes(block.begin() + 1, block.begin() + 510);
}

} // namespace

TEST_F(HidCommands, SingleReportLayouts)
{
    struct Row {
        const char *name;
        std::function<void()> call;
        Bytes head; // the report, zero-filled behind
    };
    const Row rows[] = {
        {"reboot into the application", [] { reboot_device(false); }, {0x14}},
        {"reboot into the bootloader", [] { reboot_device(true); }, {0x14, 0, 0, 0, 'T', 'O', 'O', 'B'}},
        {"page checksum", [] { boot_page_checksum(0x08004000); }, {0x16, 0x00, 0x40, 0x00}},
        {"page checksum, 24-bit address", [] { boot_page_checksum(0x08013C00); }, {0x16, 0x00, 0x3C, 0x01}},
        {"erase page, 32-bit address", [] { boot_erase_page(0x08004000); }, {0x17, 0x00, 0x40, 0x00, 0x08}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        sent = board.hid().receivedReports().size();
        row.call();
        const std::vector<Bytes> got = reports();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], padded(row.head, 64));
    }
}

TEST_F(HidCommands, ResultsOfEachCommand)
{
    EXPECT_EQ(reboot_device(true), 1);
    EXPECT_EQ(boot_erase_page(0x08004000), 1);
    const Bytes data = counting(8);
    EXPECT_EQ(boot_write_flash(0x08004000, data.data(), 8), 1);
    // The simulated flash is erased PCB02 flash: CRC-32 of 1024 bytes of 0xFF.
    EXPECT_EQ(boot_page_checksum(0x08004400), kErasedPageCrc32Ones);
    // A reply that never comes reads as 0.
    board.hid().dropReplies(1);
    EXPECT_EQ(boot_page_checksum(0x08004400), 0u);
    // The reboot read no reply: every later reply still matches its own request.
    EXPECT_EQ(boot_page_checksum(0x08004400), kErasedPageCrc32Ones);
}

TEST_F(HidCommands, WriteGoesOutInPiecesOf56WithAShortLastPiece)
{
    const Bytes data = counting(1024);
    ASSERT_EQ(boot_write_flash(0x08013C00, data.data(), 1024), 1);
    const std::vector<Bytes> got = reports();
    ASSERT_EQ(got.size(), 19u);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes &report = got[i];
        const uint32_t address = 0x08013C00 + 56 * i;
        const size_t length = i < 18 ? 56 : 16;
        EXPECT_EQ(report[0], 0x19);
        EXPECT_EQ(report[1], uint8_t(address));
        EXPECT_EQ(report[2], uint8_t(address >> 8));
        EXPECT_EQ(report[3], uint8_t(address >> 16));
        EXPECT_EQ(report[4] | (report[5] << 8), int(length));
        EXPECT_TRUE(std::equal(data.begin() + 56 * i, data.begin() + 56 * i + length, report.begin() + 6));
        EXPECT_EQ(report[62], 0);
        EXPECT_EQ(report[63], 0);
    }
    // Behind the short last piece the report still holds the piece before it.
    EXPECT_TRUE(std::equal(got[18].begin() + 22, got[18].begin() + 62, got[17].begin() + 22));
}

TEST_F(HidCommands, WriteOfNothingSendsNothing)
{
    EXPECT_EQ(boot_write_flash(0x08004000, nullptr, 0), 1);
    EXPECT_TRUE(reports().empty());
}

TEST_F(FileCommands, SingleBlockLayouts)
{
    struct Row {
        const char *name;
        std::function<int32_t()> call;
        std::vector<Bytes> heads; // payload bytes 1 on of each block, zero-filled behind
    };
    const Row rows[] = {
        {"erase page", [] { return boot_erase_page(0x08013C00); }, {{0xF0, 0xE0, 0x00, 0x3C, 0x01, 0x08}}},
        {"update init", [] { return boot_update_init(); }, {{0xF0, 0x0A}}},
        {"reboot into the application", [] { return reboot_device(false); }, {{0xF0, 0x07}, {0xF0, 0xFF}}},
        {"reboot into the bootloader", [] { return reboot_device(true); }, {{0xF0, 0x07, 1, 1}, {0xF0, 0xFF, 1, 1}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        board.model().clearAcceptedBlocks();
        const uint8_t counterBefore = deviceInfo.commandCounter;
        EXPECT_EQ(row.call(), 512);
        const std::vector<Bytes> got = blocks();
        ASSERT_EQ(got.size(), row.heads.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(payload(got[i]), padded(row.heads[i], 509));
        // One command file for each block.
        EXPECT_EQ(deviceInfo.commandCounter, (counterBefore + row.heads.size()) % 4);
    }
}

TEST_F(FileCommands, WriteCarriesPiecesOf256InOneFile)
{
    struct Row {
        uint32_t count;
        std::vector<uint32_t> lengths;
    };
    const Bytes data = counting(1024);
    for (const Row &row : {Row{1024, {256, 256, 256, 256}}, Row{300, {256, 44}}}) {
        SCOPED_TRACE(row.count);
        board.model().clearAcceptedBlocks();
        const size_t writesBefore = board.drives().writes.size();
        EXPECT_EQ(boot_write_flash(0x08004000, data.data(), row.count), int32_t(512 * row.lengths.size()));
        EXPECT_EQ(board.drives().writes.size(), writesBefore + 1);
        const std::vector<Bytes> got = blocks();
        ASSERT_EQ(got.size(), row.lengths.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const uint32_t address = 0x08004000 + 256 * uint32_t(i);
            Bytes head = {0xF0, 0xE4, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16),
                          uint8_t(address >> 24), uint8_t(row.lengths[i]), uint8_t(row.lengths[i] >> 8), 0, 0, 0};
            head.insert(head.end(), data.begin() + 256 * i, data.begin() + 256 * i + row.lengths[i]);
            EXPECT_EQ(payload(got[i]), padded(head, 509)) << "block " << i;
        }
    }
}

TEST_F(FileCommands, PageChecksumIsTheStatusFilesFirstTwoBytes)
{
    // Erased PCB02 flash: CRC-16/XMODEM of 1024 bytes of 0xFF.
    EXPECT_EQ(boot_page_checksum(0x08004000), kErasedPageCrc16Ones);
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_EQ(payload(blocks()[0]), padded({0xF0, 0xE2, 0x00, 0x40, 0x00, 0x08}, 509));

    board.model().setStatusFileSize(0);
    EXPECT_EQ(boot_page_checksum(0x08004000), 0u);
}

TEST_F(FileCommands, ResultsWhenNoFileCanBeCreated)
{
    board.drives().drive(InProcessBoard::kRoot)->failWrites = true;
    const Bytes data = counting(16);
    EXPECT_EQ(reboot_device(true), 0);
    EXPECT_EQ(boot_erase_page(0x08004000), 0);
    EXPECT_EQ(boot_write_flash(0x08004000, data.data(), 16), 0);
    EXPECT_EQ(boot_update_init(), 0);
    EXPECT_TRUE(blocks().empty());
}

// A command file that the board took only in part was not sent: the page checksum is then not read
// from the status file, which still holds the reply to an earlier request.
TEST_F(FileCommands, FilesTakenInPartCountAsNotSent)
{
    ASSERT_EQ(boot_page_checksum(0x08004000), kErasedPageCrc16Ones);
    const Bytes data = counting(1024);
    struct Row {
        const char *command;
        std::function<int64_t()> call;
    };
    const Row rows[] = {
        {"F0:E2", [] { return int64_t(boot_page_checksum(0x08004400)); }},
        {"F0:E0", [] { return int64_t(boot_erase_page(0x08004000)); }},
        {"F0:E4", [&] { return int64_t(boot_write_flash(0x08004000, data.data(), 1024)); }},
        {"F0:0A", [] { return int64_t(boot_update_init()); }},
    };
    for (const Row &row : rows) {
        ASSERT_EQ(board.sim().control(std::string("set-short-command ") + row.command + ":256"), "ok");
        EXPECT_EQ(row.call(), 0) << row.command;
    }
}

TEST_F(FileCommands, WriteOfNothingWritesAnEmptyFileAndReturnsZero)
{
    const size_t writesBefore = board.drives().writes.size();
    EXPECT_EQ(boot_write_flash(0x08004000, nullptr, 0), 0);
    EXPECT_EQ(board.drives().writes.size(), writesBefore + 1);
    EXPECT_TRUE(blocks().empty());
}
