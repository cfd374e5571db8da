/*
 * Checks detect_device against an in-process simulated board. Each test shapes the board model,
 * its drives or its HID side, runs detection, and compares the global deviceInfo and the drive
 * reads and writes with what should follow. Cases cover the drive and HID paths, the bootloader,
 * the SYS_GET_ID command file, label truncation, version parsing, drive filtering and order,
 * failed detection, and get_board_id's buffer check. deviceInfo persists from one detect_device
 * call to the next within a test, and several tests depend on that.
 */
#include "board_detection.h"
#include "in_process_board.h"
#include "msc_transport.h"

#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Id = std::array<uint8_t, 8>;

// Every byte differs, so a shifted or reordered copy of the ID fails the comparison.
const Id kBoardId = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
const Id kOtherId = {1, 2, 3, 4, 5, 6, 7, 8};
const std::string kRoot = InProcessBoard::kRoot;

// Copies deviceInfo's eight ID bytes into an array so EXPECT_EQ can compare and print them.
Id detectedId()
{
    Id id;
    std::memcpy(id.data(), deviceInfo.boardId, id.size());
    return id;
}

class BoardDetection : public ::testing::Test {
protected:
    void SetUp() override { board.model().setBoardId(kBoardId); }

    InProcessBoard board;
};

TEST_F(BoardDetection, DriveBoardIsReadAndAskedForItsIdWithOneCommandFile)
{
    board.model().setLabel("QRD_PCB02_FW310");
    board.model().setFirmwareVersionText("310");
    board.drives().drive(kRoot)->label = "MORQUIL";

    ASSERT_TRUE(detect_device());

    EXPECT_FALSE(deviceInfo.hidMode);
    EXPECT_FALSE(deviceInfo.inBootloader);
    EXPECT_EQ(deviceInfo.rootPath, kRoot);
    EXPECT_EQ(deviceInfo.volumeName, "MORQUIL");
    EXPECT_EQ(deviceInfo.boardLabel, "QRD_PCB02_FW310");
    EXPECT_EQ(deviceInfo.firmwareVersion, 310);
    EXPECT_EQ(detectedId(), kBoardId);
    // The ID comes from exactly one command file on the accepted drive, which is also why
    // commandCounter is 1.
    EXPECT_EQ(board.drives().writes, std::vector<std::string>{kRoot + "CMD0.CMD"});
    EXPECT_EQ(deviceInfo.commandCounter, 1);
    // SYS_GET_ID goes out over the block it was built in: bytes 3-509 are the block's own.
    ASSERT_EQ(board.model().acceptedBlocks().size(), 1u);
    const std::vector<uint8_t> &sent = board.model().acceptedBlocks()[0];
    // Bytes 1 and 2 are the command class and command of SYS_GET_ID.
    EXPECT_EQ(sent[1], 0xF0);
    EXPECT_EQ(sent[2], 0x04);
    const std::vector<uint8_t> &info = board.model().infoBlock();
    // The range starts after byte 0, the start byte, and stops before the two CRC bytes at 510 and
    // 511.
    EXPECT_TRUE(std::equal(sent.begin() + 3, sent.begin() + 510, info.begin() + 3));
}

TEST_F(BoardDetection, BootloaderPartGivesTheIdFromTheBlockWithoutACommand)
{
    board.model().setLabel("BOOT_QRD_V2_400");
    board.model().setBootloaderLabel("BOOT_QRD_V2_400");
    // The bootloader's ID sits at offset 512 of the info block. Detection must take it from there,
    // so nothing is written and commandCounter stays 0.
    std::copy(kOtherId.begin(), kOtherId.end(), board.model().infoBlock().begin() + 512);

    ASSERT_TRUE(detect_device());

    EXPECT_TRUE(deviceInfo.inBootloader);
    EXPECT_EQ(detectedId(), kOtherId);
    EXPECT_TRUE(board.drives().writes.empty());
    EXPECT_EQ(deviceInfo.commandCounter, 0);
}

TEST_F(BoardDetection, IdIsZeroWhenTheSysGetIdReplyCannotBeHad)
{
    board.drives().drive(kRoot)->failWrites = true;
    // The ID is pre-filled with 0xEE so the test can show that a failed SYS_GET_ID zeroes it
    // rather than leaving old bytes. Detection itself still succeeds on kRoot.
    std::memset(deviceInfo.boardId, 0xEE, sizeof deviceInfo.boardId);

    ASSERT_TRUE(detect_device());

    EXPECT_EQ(detectedId(), Id{});
    EXPECT_EQ(deviceInfo.rootPath, kRoot);
}

TEST_F(BoardDetection, HidBoardIsTakenBeforeAnyDrive)
{
    board.model().setLabel("QRD_PCB02_FW310");
    board.hid().setPresent(true);

    ASSERT_TRUE(detect_device());

    EXPECT_TRUE(deviceInfo.hidMode);
    EXPECT_EQ(deviceInfo.boardLabel, "QRD_PCB02_FW310");
    EXPECT_EQ(deviceInfo.firmwareVersion, 0); // whatever the label says
    EXPECT_EQ(detectedId(), kBoardId);
    EXPECT_TRUE(deviceInfo.volumeName.empty());
    EXPECT_TRUE(deviceInfo.rootPath.empty());
    // Over HID no drive is read, so volumeName and rootPath stay empty.
    EXPECT_TRUE(board.drives().reads.empty());
}

TEST_F(BoardDetection, HidDetectionKeepsTheDriveOfTheLastDriveDetection)
{
    board.drives().drive(kRoot)->label = "MORQUIL";
    ASSERT_TRUE(detect_device());
    board.model().setLabel("BOOT_QRD_V2_V002");
    board.hid().setPresent(true);

    // The first detection, over the drive, set rootPath. The HID detection keeps that rootPath but
    // empties volumeName.
    ASSERT_TRUE(detect_device());

    EXPECT_TRUE(deviceInfo.hidMode);
    EXPECT_TRUE(deviceInfo.inBootloader);
    EXPECT_EQ(deviceInfo.rootPath, kRoot);
    EXPECT_TRUE(deviceInfo.volumeName.empty());
}

TEST_F(BoardDetection, HidOpenIsTriedTwiceThenTheDrivesAreScanned)
{
    struct Row {
        int hiddenEnumerations;
        bool foundOverHid;
    };
    // Hidden from 0 or 1 enumerations, the board is still found over HID. Hidden from 2, both
    // opens fail and detection falls back to the drive. The board is not reset between rows.
    for (Row row : {Row{0, true}, Row{1, true}, Row{2, false}}) {
        SCOPED_TRACE(row.hiddenEnumerations);
        board.hid().setPresent(true);
        board.hid().hideFromEnumerations(row.hiddenEnumerations);
        ASSERT_TRUE(detect_device());
        EXPECT_EQ(deviceInfo.hidMode, row.foundOverHid);
    }
}

TEST_F(BoardDetection, HidRepliesThatNeverComeLeaveEmptyLabelAndZeroId)
{
    board.model().setLabel("BOOT_QRD_V2_V002");
    board.hid().setPresent(true);
    // With both replies dropped, detection still succeeds over HID but learns neither label nor
    // ID. inBootloader therefore stays false even though the label starts with BOOT.
    board.hid().dropReplies(2);

    ASSERT_TRUE(detect_device());

    EXPECT_TRUE(deviceInfo.hidMode);
    EXPECT_TRUE(deviceInfo.boardLabel.empty());
    EXPECT_FALSE(deviceInfo.inBootloader);
    EXPECT_EQ(detectedId(), Id{});
}

TEST_F(BoardDetection, LabelsAreCutTo61Characters)
{
    const std::string longLabel(70, 'L');
    // The volume label is UTF-8: 61 characters of two bytes each, never half a character.
    std::string longVolume;
    // 70 two-byte sequences make 140 bytes; the cut to 61 characters keeps 122 bytes.
    for (int i = 0; i < 70; ++i)
        longVolume += "\xC3\x89";
    board.drives().drive(kRoot)->label = longVolume;
    for (bool overHid : {false, true}) {
        SCOPED_TRACE(overHid);
        board.model().setLabel(longLabel);
        board.hid().setPresent(overHid);
        ASSERT_TRUE(detect_device());
        EXPECT_EQ(deviceInfo.hidMode, overHid);
        EXPECT_EQ(deviceInfo.boardLabel, longLabel.substr(0, 61));
        // Over HID the volume name is never read, so it stays empty.
        EXPECT_EQ(deviceInfo.volumeName, overHid ? std::string() : longVolume.substr(0, 2 * 61));
    }
}

TEST_F(BoardDetection, TextsAreNeverReadPastTheBlock)
{
    // A block without a single NUL: label, bootloader label and version all run to its end.
    std::vector<uint8_t> &info = board.model().infoBlock();
    std::fill(info.begin(), info.end(), 'Q');
    // The version digits fill bytes 1016 to 1023, so the text ends where the block does and still
    // parses whole as 12345678.
    std::memcpy(info.data() + 1016, "12345678", 8);

    ASSERT_TRUE(detect_device());

    EXPECT_EQ(deviceInfo.boardLabel, std::string(61, 'Q'));
    EXPECT_EQ(deviceInfo.firmwareVersion, 12345678);
}

TEST_F(BoardDetection, VersionIsReadByAtoiRules)
{
    struct Row {
        const char *text;
        int32_t version;
    };
    // Leading blanks and a plus sign are skipped and parsing stops at the first non-digit. Empty
    // text or a leading letter gives 0.
    for (Row row : {Row{"310", 310}, Row{" \t+42x", 42}, Row{"-7", -7}, Row{"", 0}, Row{"v310", 0}}) {
        SCOPED_TRACE(row.text);
        board.model().setFirmwareVersionText(row.text);
        ASSERT_TRUE(detect_device());
        EXPECT_EQ(deviceInfo.firmwareVersion, row.version);
    }
}

TEST_F(BoardDetection, FirstAcceptableDriveInListOrderWins)
{
    BoardModel second;
    second.setBoardId(kOtherId);
    // A second acceptable drive, with another ID, is listed after kRoot; the first one in list
    // order is taken.
    board.drives().addDrive("/morquil-sim/second/", &second);

    ASSERT_TRUE(detect_device());

    EXPECT_EQ(deviceInfo.rootPath, kRoot);
    EXPECT_EQ(detectedId(), kBoardId);
}

TEST(BoardDetectionScan, UnfitDrivesArePassedOver)
{
    struct Row {
        const char *name;
        std::function<void(SimDrive &, BoardModel &)> spoil;
    };
    // Each row spoils one condition of the unfit drive: removable, a status file, the status
    // file's size, or a label whose first character is an upper-case letter. Detection must pass
    // over it and choose kRoot, writing only kRoot's CMD0.CMD.
    const Row rows[] = {
        {"fixed drive", [](SimDrive &d, BoardModel &) { d.removable = false; }},
        {"no status file", [](SimDrive &d, BoardModel &) { d.board = nullptr; }},
        {"status file of 9215 bytes", [](SimDrive &, BoardModel &m) { m.setStatusFileSize(9215); }},
        {"lower-case label", [](SimDrive &, BoardModel &m) { m.setLabel("qrd"); }},
        {"digit label", [](SimDrive &, BoardModel &m) { m.setLabel("3DS"); }},
        {"empty label", [](SimDrive &, BoardModel &m) { m.setLabel(""); }},
        {"label past 'Z'", [](SimDrive &, BoardModel &m) { m.setLabel("[QRD"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        InProcessBoard fresh;
        BoardModel unfit;
        unfit.setBoardId(kOtherId);
        // kRoot is removed and added back after the unfit drive so that the unfit drive comes
        // first in list order.
        fresh.drives().removeDrive(kRoot);
        row.spoil(fresh.drives().addDrive("/morquil-sim/unfit/", &unfit), unfit);
        fresh.drives().addDrive(kRoot, &fresh.model());
        fresh.model().setBoardId(kBoardId);

        ASSERT_TRUE(detect_device());

        EXPECT_EQ(deviceInfo.rootPath, kRoot);
        EXPECT_EQ(detectedId(), kBoardId);
        EXPECT_EQ(fresh.drives().writes, std::vector<std::string>{kRoot + "CMD0.CMD"});
    }
}

TEST_F(BoardDetection, FailedDetectionNamesNoDriveButKeepsTheLastId)
{
    ASSERT_TRUE(detect_device());
    board.drives().removeDrive(kRoot);

    // A second detection with no drive left fails, clears rootPath, keeps the ID found before, and
    // leaves the link pointed at no drive.
    EXPECT_FALSE(detect_device());

    EXPECT_TRUE(deviceInfo.rootPath.empty());
    EXPECT_EQ(detectedId(), kBoardId);
    EXPECT_TRUE(link_reaches_no_drive(board.drives()));
}

TEST_F(BoardDetection, GetBoardIdNeedsRoomForEightBytes)
{
    ASSERT_TRUE(detect_device());
    struct Row {
        unsigned capacity;
        int result;
    };
    // Capacity 7 returns 0 and leaves the buffer untouched. Capacities 8 and 16 return 8 and write
    // only the first eight bytes, so the rest stays 0xEE.
    for (Row row : {Row{7, 0}, Row{8, 8}, Row{16, 8}}) {
        SCOPED_TRACE(row.capacity);
        std::array<uint8_t, 16> buffer;
        buffer.fill(0xEE);
        EXPECT_EQ(get_board_id(buffer.data(), row.capacity), row.result);
        std::array<uint8_t, 16> expected;
        expected.fill(0xEE);
        if (row.result)
            std::copy(kBoardId.begin(), kBoardId.end(), expected.begin());
        EXPECT_EQ(buffer, expected);
    }
}

} // namespace
