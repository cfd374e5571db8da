// The simulated board that the other tests stand on.
#include "msc_transport.h"
#include "sim_board.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

void frame(uint8_t *block)
{
    // The start byte is set before the CRC is computed, so the CRC over bytes 0 to 509 covers it.
    // The CRC is stored high byte first in bytes 510 and 511.
    block[0] = 0x5A;
    uint16_t crc = crc16_xmodem(block, 510);
    block[510] = static_cast<uint8_t>(crc >> 8);
    block[511] = static_cast<uint8_t>(crc);
}

// Two SYS_GET_ID blocks, framed.
std::vector<uint8_t> getIdFile()
{
    // Two 512-byte blocks, each with class 0xF0, command 0x04 and zeros up to the CRC.
    std::vector<uint8_t> file(1024, 0);
    for (size_t at = 0; at < file.size(); at += 512) {
        file[at + 1] = 0xF0;
        file[at + 2] = 0x04;
        frame(file.data() + at);
    }
    return file;
}

TEST(BoardModel, SysGetIdPutsTheBoardIdAtTheStartOfTheStatusFile)
{
    BoardModel model;
    model.setBoardId({1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> file = getIdFile();
    // Only the first 512 bytes are written, which is one block. The reply is the status file's
    // first eight bytes, and the command file keeps its written size.
    ASSERT_EQ(model.writeCommandFile("CMD2.CMD", file.data(), 512), 512);
    uint8_t reply[8];
    ASSERT_EQ(model.readFile(BoardModel::kStatusFile, 0, reply, 8), 8u);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(model.fileSize("CMD2.CMD"), 512u);
}

TEST(BoardModel, BadCommandFilesAreRefusedWholeAndChangeNothing)
{
    struct Row {
        const char *name;
        std::string file;
        size_t length;
        std::function<void(std::vector<uint8_t> &)> spoil;
    };
    // In the "second block" row the first block is valid, yet the whole file is refused and no
    // block is accepted. 600 bytes is not a whole number of blocks, and CMD4.CMD is refused as a
    // command file name.
    const Row rows[] = {
        {"start byte", "CMD0.CMD", 512, [](std::vector<uint8_t> &f) { f[0] = 0x5B; }},
        {"CRC", "CMD0.CMD", 512, [](std::vector<uint8_t> &f) { f[511] ^= 1; }},
        {"second block", "CMD0.CMD", 1024, [](std::vector<uint8_t> &f) { f[600] ^= 1; }},
        {"partial block", "CMD0.CMD", 600, [](std::vector<uint8_t> &) {}},
        {"not a command file", "CMD4.CMD", 512, [](std::vector<uint8_t> &) {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BoardModel model;
        std::vector<uint8_t> file = getIdFile();
        row.spoil(file);
        EXPECT_EQ(model.writeCommandFile(row.file, file.data(), row.length), -1);
        EXPECT_TRUE(model.acceptedBlocks().empty());
        EXPECT_FALSE(model.hasFile(row.file));
        uint8_t reply[8];
        model.readFile(BoardModel::kStatusFile, 0, reply, 8);
        // The status file stays all zero because no SYS_GET_ID block was taken.
        EXPECT_EQ(std::vector<uint8_t>(reply, reply + 8), std::vector<uint8_t>(8, 0));
    }
}

// A file that reaches the board in several writes, as a drive may split it: the cut falls where
// its byte count says, every write after it is refused, and a new file starts without the cut.
TEST(BoardModel, ShortCommandCutsAFileWrittenInPieces)
{
    BoardModel model;
    // The cut applies to class 0xF0, command 0x04 and falls at byte 1536.
    model.setShortCommand(BoardModel::ShortCommand{{0xF0, 0x04}, 1536});
    std::vector<uint8_t> file = getIdFile();
    file.insert(file.end(), file.begin(), file.end()); // four blocks

    EXPECT_EQ(model.writeCommandFile("CMD0.CMD", file.data(), 1024, 0), 1024);
    // The write starting at offset 1024 with 1024 bytes reaches past 1536, so only the 512 bytes
    // up to the cut are taken.
    EXPECT_EQ(model.writeCommandFile("CMD0.CMD", file.data() + 1024, 1024, 1024), 512);
    EXPECT_EQ(model.writeCommandFile("CMD0.CMD", file.data() + 1536, 512, 1536), -1);
    EXPECT_EQ(model.acceptedBlocks().size(), 3u);
    EXPECT_EQ(model.fileSize("CMD0.CMD"), 1536u);

    model.setShortCommand(std::nullopt);
    // With the cut cleared, a fresh file from offset 0 is taken whole, even though the previous
    // file was cut.
    EXPECT_EQ(model.writeCommandFile("CMD0.CMD", file.data(), 2048, 0), 2048);
}

TEST(BoardModel, CommandHandlersSeeEveryBlockInOrder)
{
    BoardModel model;
    std::vector<uint8_t> seen;
    // Registered for class 0x02, command 0x21; it records each block's byte 3 so the test can
    // check the order in which blocks arrive.
    model.setCommandHandler(0x02, 0x21, [&](const uint8_t *block) { seen.push_back(block[3]); });
    std::vector<uint8_t> file(3 * 512, 0);
    for (uint8_t b = 0; b < 3; ++b) {
        file[b * 512 + 1] = 0x02;
        file[b * 512 + 2] = 0x21;
        file[b * 512 + 3] = b;
        frame(file.data() + b * 512);
    }
    // The cast matches writeCommandFile's int64_t result, which is -1 on refusal.
    ASSERT_EQ(model.writeCommandFile("CMD1.CMD", file.data(), file.size()), int64_t(file.size()));
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 1, 2}));
}

TEST(BoardModel, DumpFileServesItsSourceUpToItsSize)
{
    BoardModel model;
    // Each byte is the low byte of its own offset. The declared size of 300 bounds the file.
    model.setDumpSource([](uint64_t offset, uint8_t *buffer, size_t length) {
        for (size_t i = 0; i < length; ++i)
            buffer[i] = static_cast<uint8_t>(offset + i);
    }, 300);
    uint8_t buffer[64];
    // From offset 280 only 20 of the 64 bytes exist, and buffer[0] is 280 & 0xFF = 24. From offset
    // 300 nothing is left, so the read returns 0.
    EXPECT_EQ(model.readFile(BoardModel::kDumpFile, 280, buffer, 64), 20u);
    EXPECT_EQ(buffer[0], 280 & 0xFF);
    EXPECT_EQ(model.readFile(BoardModel::kDumpFile, 300, buffer, 64), 0u);
}

TEST(SimBoard, ControlLines)
{
    SimBoard board;
    struct Row {
        const char *line;
        const char *reply;
    };
    const Row rows[] = {
        {"set-label QRD_L072_FW402", "ok"},
        {"set-board-id 0011223344556677", "ok"},
        {"set-board-id 00112233", "error board id needs 16 hex digits"},
        {"set-dump-file /no/such/file", "error can't read /no/such/file"},
        {"frobnicate", "error unknown command: frobnicate"},
        {"set-short-command 02:0d:256", "ok"},
        {"set-short-command 2:0D:256", "error expected CC:NN:BYTES"},
        {"set-short-command 02:0D:", "error expected CC:NN:BYTES"},
        {"set-short-command", "ok"},
        {"set-drop-command 03:10", "ok"},
        {"set-drop-command 03:10:0", "error expected CC:NN"},
        {"set-drop-command", "ok"},
    };
    // Only the accepted lines change settings, which is why the board ID checked below is still
    // the 16-digit one. Hex fields need two digits, the byte count can't be empty, the drop
    // command takes exactly two fields, and each set- command is also accepted with no argument.
    for (const Row &row : rows)
        EXPECT_EQ(board.control(row.line), row.reply) << row.line;
    EXPECT_EQ(board.model().label(), "QRD_L072_FW402");
    EXPECT_EQ(board.model().boardId(), (std::array<uint8_t, 8>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
}

TEST(SimBoard, OptionsAreTheSettings)
{
    SimBoard board;
    std::string error;
    // Options use the same settings; a missing value or an unknown option returns false with the
    // error text set.
    EXPECT_TRUE(board.applyOptions({"--label", "QRD_PCB02_FW305", "--version", "305"}, error));
    EXPECT_EQ(board.model().label(), "QRD_PCB02_FW305");
    EXPECT_FALSE(board.applyOptions({"--label"}, error));
    EXPECT_EQ(error, "--label needs a value");
    EXPECT_FALSE(board.applyOptions({"--colour", "red"}, error));
    EXPECT_EQ(error, "unknown option --colour");
}

} // namespace
