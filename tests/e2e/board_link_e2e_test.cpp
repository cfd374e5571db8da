// The board link against morquil-boardsim mounted through FUSE, through the real Linux layer.
#include "board_detection.h"
#include "fuse_board.h"
#include "msc_transport.h"
#include "platform.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const std::array<uint8_t, 8> kBoardId = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 256);
    return bytes;
}

class BoardLinkE2e : public FuseBoardTest {
protected:
    std::vector<std::string> simOptions() const override
    {
        return {"--board-id", "0011223344556677", "--label", "QRD_PCB02_FW310", "--version", "310"};
    }

    // Hands the simulator new "DUMP.ROM" contents through a file.
    void setDump(const std::vector<uint8_t> &contents)
    {
        const std::string path = files.file("dump.bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(contents.data()),
                                                    static_cast<std::streamsize>(contents.size()));
        ASSERT_EQ(board().control("set-dump-file " + path), "ok");
    }

    TempDir files;
};

TEST_F(BoardLinkE2e, DetectionFindsTheMountedBoardAndItsIdThroughSysGetId)
{
    ASSERT_TRUE(detect_device());

    EXPECT_FALSE(deviceInfo.hidMode);
    EXPECT_EQ(deviceInfo.rootPath, board().root());
    EXPECT_EQ(deviceInfo.boardLabel, "QRD_PCB02_FW310");
    EXPECT_EQ(deviceInfo.firmwareVersion, 310);
    uint8_t id[8];
    ASSERT_EQ(get_board_id(id, sizeof id), 8);
    EXPECT_TRUE(std::equal(id, id + 8, kBoardId.begin()));
    // The id came as the reply to the one command file that detection wrote.
    struct stat st;
    ASSERT_EQ(stat((board().root() + "CMD0.CMD").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 512);
    uint8_t reply[8];
    ASSERT_EQ(read_status_file(0, reply, sizeof reply), 8);
    EXPECT_TRUE(std::equal(reply, reply + 8, kBoardId.begin()));
}

TEST_F(BoardLinkE2e, DumpReadsSeeNewContentsAtOnce)
{
    ASSERT_TRUE(detect_device());
    const std::vector<uint8_t> first = pattern(8192, 1), second = pattern(8192, 2);
    alignas(4096) uint8_t buffer[4096];

    setDump(first);
    ASSERT_EQ(read_dump_file(0, buffer, sizeof buffer), 4096);
    EXPECT_TRUE(std::equal(buffer, buffer + 4096, first.begin()));

    setDump(second);
    ASSERT_EQ(read_dump_file(0, buffer, sizeof buffer), 4096);
    EXPECT_TRUE(std::equal(buffer, buffer + 4096, second.begin()));
}

TEST_F(BoardLinkE2e, UncachedReadsOutsideTheSectorRulesStillReadTheRightBytes)
{
    ASSERT_TRUE(detect_device());
    const std::vector<uint8_t> dump = pattern(8192, 3);
    setDump(dump);
    struct Row {
        uint32_t offset;
        uint32_t length;
        size_t bufferShift; // from a 4096-aligned address
        int32_t result;
    };
    const Row rows[] = {
        {0, 4096, 0, 4096},    // straight into the caller's buffer
        {0, 4096, 1, 4096},    // unaligned buffer
        {100, 3000, 0, 3000},  // unaligned offset and length
        {8000, 1024, 0, 192},  // meets the end of the file
        {9000, 1024, 0, 0},    // past it
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.offset << "+" << row.length << " shift " << row.bufferShift);
        void *raw = std::aligned_alloc(4096, 8192);
        uint8_t *buffer = static_cast<uint8_t *>(raw) + row.bufferShift;
        EXPECT_EQ(read_file_unbuffered(board().root() + "DUMP.ROM", buffer, row.length, row.offset), row.result);
        EXPECT_TRUE(std::equal(buffer, buffer + row.result, dump.begin() + row.offset));
        std::free(raw);
    }
}

// What the simulator counts as crossing its link, per kind of board file: detection costs one
// status read for the information block (the 1024 bytes before the file's end), the SYS_GET_ID
// command file and one status read for its reply (a sector of 4096, the size assumed for FUSE).
TEST_F(BoardLinkE2e, TrafficIsCountedPerKindOfBoardFile)
{
    setDump(pattern(8192, 4));
    ASSERT_TRUE(detect_device());
    alignas(4096) uint8_t buffer[4096];
    ASSERT_EQ(read_dump_file(0, buffer, sizeof buffer), 4096);

    const std::map<std::string, uint64_t> expected = {
        {"command-files", 1}, {"command-bytes", 512}, {"status-reads", 2},
        {"status-bytes", 5120}, {"dump-reads", 1}, {"dump-bytes", 4096},
    };
    EXPECT_EQ(board().traffic(), expected);
    ASSERT_EQ(board().control("clear-traffic"), "ok");
    EXPECT_EQ(board().traffic().at("status-reads"), 0u);
}

// A read past the page cache moves whole sectors of the board's volume and no more: the sector size
// is the one that sysfs gives for the volume's device (a tree made here; without an entry, as for
// FUSE itself, 4096, the largest in use), and the bytes are counted by the simulator as they cross.
TEST_F(BoardLinkE2e, StatusReadsMoveWholeSectorsOfTheVolumeAndNoMore)
{
    struct stat mount;
    ASSERT_EQ(stat(board().root().c_str(), &mount), 0);
    struct Row {
        const char *logicalBlockSize; // nullptr: sysfs knows no such block device
        uint32_t length;
        uint64_t moved;
    };
    const Row rows[] = {
        {nullptr, 1024, 4096},
        {nullptr, 2, 4096},
        {"512", 1024, 1024},
        {"512", 2, 1024}, // short reads fetch 1024 bytes
        {"4096", 1024, 4096},
        {"4096", 2, 4096},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << (row.logicalBlockSize ? row.logicalBlockSize : "none") << ", " << row.length);
        TempDir sys;
        if (row.logicalBlockSize) {
            const std::string queue = sys.path() + "/dev/block/" + std::to_string(major(mount.st_dev)) + ":"
                                      + std::to_string(minor(mount.st_dev)) + "/queue";
            std::filesystem::create_directories(queue);
            std::ofstream(queue + "/logical_block_size") << row.logicalBlockSize << "\n";
        }
        SystemPaths paths;
        paths.sys = sys.path();
        std::unique_ptr<Platform> withSys = make_linux_platform(paths);
        set_platform(withSys.get());
        ASSERT_TRUE(detect_device());
        ASSERT_EQ(board().control("clear-traffic"), "ok");

        alignas(4096) uint8_t buffer[1024];
        EXPECT_EQ(read_status_file(0, buffer, row.length), int32_t(row.length));

        std::map<std::string, uint64_t> traffic = board().traffic();
        EXPECT_EQ(traffic["status-reads"], 1u);
        EXPECT_EQ(traffic["status-bytes"], row.moved);
        set_platform(nullptr);
    }
}

TEST_F(BoardLinkE2e, BoardRefusesABadCommandFile)
{
    uint8_t block[512] = {0x5A, 0xF0, 0x04}; // no CRC
    EXPECT_EQ(platform().writeCommandFile(board().root() + "CMD1.CMD", block, sizeof block,
                                          platform().volumeId(board().root())),
              -1);
}

// The simulator with the kernel's caches on, as a real drive has them: a board file changed behind
// the cache keeps its old bytes for a cached reader. The link reads past the cache, and the board
// acts on a command file as soon as it is written, so the link still sees the board as it is.
class CachedBoardLinkE2e : public BoardLinkE2e {
protected:
    std::vector<std::string> simOptions() const override
    {
        std::vector<std::string> options = BoardLinkE2e::simOptions();
        options.push_back("--kernel-cache");
        return options;
    }

    // `length` bytes of a board file at `offset`, read as any program reads a file: through the cache.
    std::vector<uint8_t> cachedRead(const std::string &name, size_t offset, size_t length)
    {
        std::ifstream in(board().root() + name, std::ios::binary);
        in.seekg(std::streamoff(offset));
        std::vector<uint8_t> bytes(length);
        in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(length));
        bytes.resize(size_t(in.gcount()));
        return bytes;
    }
};

TEST_F(CachedBoardLinkE2e, BoardReadsSeeNewContentsThatTheCacheHides)
{
    ASSERT_TRUE(detect_device());
    const std::vector<uint8_t> first = pattern(8192, 1), second = pattern(8192, 2);
    setDump(first);
    ASSERT_EQ(cachedRead("DUMP.ROM", 0, 4096), std::vector<uint8_t>(first.begin(), first.begin() + 4096));
    setDump(second);
    // The cache holds on to the old contents...
    ASSERT_EQ(cachedRead("DUMP.ROM", 0, 4096), std::vector<uint8_t>(first.begin(), first.begin() + 4096));

    // ...which the link's reads, long and short, never see.
    alignas(4096) uint8_t buffer[4096];
    ASSERT_EQ(read_dump_file(0, buffer, sizeof buffer), 4096);
    EXPECT_TRUE(std::equal(buffer, buffer + 4096, second.begin()));
    ASSERT_EQ(read_dump_file(0, buffer, 100), 100);
    EXPECT_TRUE(std::equal(buffer, buffer + 100, second.begin()));
}

TEST_F(CachedBoardLinkE2e, ACommandsEffectIsVisibleRightAfterItsFileIsWritten)
{
    ASSERT_TRUE(detect_device()); // its SYS_GET_ID left the id as the reply
    ASSERT_EQ(cachedRead("KLOMAPSY.DMP", 0, 8), std::vector<uint8_t>(kBoardId.begin(), kBoardId.end()));
    ASSERT_EQ(board().control("set-board-id 8899aabbccddeeff"), "ok");

    uint8_t block[512] = {0, kSysCommandClass, SYS_GET_ID};
    ASSERT_EQ(send_command_blocks(block, sizeof block), 512);
    ASSERT_EQ(cachedRead("KLOMAPSY.DMP", 0, 8), std::vector<uint8_t>(kBoardId.begin(), kBoardId.end()));
    uint8_t reply[8];
    ASSERT_EQ(read_status_file(0, reply, sizeof reply), 8);
    const std::array<uint8_t, 8> newId = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_TRUE(std::equal(reply, reply + 8, newId.begin()));
}

TEST(FuseBoardFixture, MountIsGoneWhenTheBoardIsDestroyed)
{
    std::string root;
    {
        FuseBoard board;
        if (!board.mounted()) {
            report_unusable_fuse(board);
            return;
        }
        root = board.root();
        std::ifstream status(root + "KLOMAPSY.DMP");
        EXPECT_TRUE(status.good());
    }
    std::ifstream mounts("/proc/self/mountinfo");
    std::string text((std::istreambuf_iterator<char>(mounts)), std::istreambuf_iterator<char>());
    for (const MountEntry &m : parse_mountinfo(text))
        EXPECT_NE(m.mountPoint + "/", root);
}

} // namespace
