#include "board_detection.h"
#include "in_process_board.h"
#include "msc_transport.h"
#include "temp_dir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kRoot = InProcessBoard::kRoot;

std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

class CommandFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(detect_device());
        deviceInfo.commandCounter = 0;
        board.drives().writes.clear();
        board.drives().reads.clear();
        board.model().clearAcceptedBlocks();
    }

    std::vector<std::string> writtenNames()
    {
        std::vector<std::string> names;
        for (const std::string &path : board.drives().writes)
            names.push_back(path.substr(kRoot.size()));
        return names;
    }

    InProcessBoard board;
};

TEST_F(CommandFiles, NamesRunCmd0ToCmd3ThenStartAgain)
{
    for (int i = 0; i < 5; ++i) {
        uint8_t block[512] = {0, 0xF0, 0x7E};
        EXPECT_EQ(send_command(block, sizeof block), 512);
    }
    EXPECT_EQ(writtenNames(), (std::vector<std::string>{"CMD0.CMD", "CMD1.CMD", "CMD2.CMD", "CMD3.CMD", "CMD0.CMD"}));
    EXPECT_EQ(deviceInfo.commandCounter, 1);
}

TEST_F(CommandFiles, EveryBlockOfAFileIsFramed)
{
    std::vector<uint8_t> blocks(3 * 512);
    for (size_t b = 0; b < 3; ++b) {
        blocks[b * 512 + 1] = 0x02;
        blocks[b * 512 + 2] = static_cast<uint8_t>(0x10 + b);
        blocks[b * 512 + 100] = static_cast<uint8_t>(b + 1);
    }

    EXPECT_EQ(send_command_blocks(blocks.data(), static_cast<uint32_t>(blocks.size())), 1536);

    EXPECT_EQ(writtenNames(), std::vector<std::string>{"CMD0.CMD"});
    EXPECT_EQ(board.model().fileSize("CMD0.CMD"), 1536u);
    EXPECT_EQ(board.model().acceptedBlocks().size(), 3u); // the board checks 0x5A and the CRC
    for (size_t b = 0; b < 3; ++b) {
        const uint8_t *block = blocks.data() + b * 512;
        uint16_t crc = crc16_xmodem(block, 510);
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[510], crc >> 8);
        EXPECT_EQ(block[511], crc & 0xFF);
    }
}

TEST_F(CommandFiles, ZeroBytesStillWriteAnEmptyCommandFile)
{
    EXPECT_EQ(send_command_blocks(nullptr, 0), 0);
    EXPECT_EQ(writtenNames(), std::vector<std::string>{"CMD0.CMD"});
    EXPECT_TRUE(board.model().hasFile("CMD0.CMD"));
    EXPECT_EQ(board.model().fileSize("CMD0.CMD"), 0u);
    EXPECT_EQ(deviceInfo.commandCounter, 1);
}

TEST_F(CommandFiles, PartialBlockIsRefusedBeforeAnythingHappens)
{
    std::vector<uint8_t> buffer(600, 0x33);
    EXPECT_EQ(send_command_blocks(buffer.data(), 600), 0);
    EXPECT_TRUE(board.drives().writes.empty());
    EXPECT_EQ(deviceInfo.commandCounter, 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(600, 0x33));
}

TEST_F(CommandFiles, FileThatCannotBeCreatedStillUsesUpItsNumber)
{
    board.drives().drive(kRoot)->failWrites = true;
    uint8_t block[512] = {};
    EXPECT_EQ(send_command_blocks(block, sizeof block), 0);
    EXPECT_EQ(deviceInfo.commandCounter, 1);
}

// A command file counts only when written whole: the board may have carried out the whole blocks
// of the part that it took, but nothing tells the caller which.
TEST_F(CommandFiles, FileTakenOnlyInPartIsNotSent)
{
    struct Row {
        const char *fault;
        int32_t result;
        size_t carriedOut; // blocks
    };
    const Row rows[] = {
        {"set-short-command 02:10:256", 0, 0},
        {"set-short-command 02:10:1024", 0, 2},
        {"set-short-command 02:10:1536", 1536, 3},
        {"set-short-command 02:11:0", 1536, 3}, // another command
        {"set-drop-command 02:10", 1536, 0},    // taken whole, dropped without a word
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(board.sim().control(row.fault), "ok");
        board.model().clearAcceptedBlocks();
        std::vector<uint8_t> blocks(3 * 512);
        for (size_t at = 0; at < blocks.size(); at += 512) {
            blocks[at + 1] = 0x02;
            blocks[at + 2] = 0x10;
        }
        EXPECT_EQ(send_command_blocks(blocks.data(), static_cast<uint32_t>(blocks.size())), row.result);
        EXPECT_EQ(board.model().acceptedBlocks().size(), row.carriedOut);
        ASSERT_EQ(board.sim().control("set-short-command"), "ok");
        ASSERT_EQ(board.sim().control("set-drop-command"), "ok");
    }
}

TEST_F(CommandFiles, NothingIsWrittenOnceTheBoardsDriveIsGone)
{
    // The board went away and a bare folder now sits where its drive was.
    board.drives().removeDrive(kRoot);
    board.drives().addDrive(kRoot, nullptr);

    EXPECT_TRUE(link_reaches_no_drive(board.drives()));
}

TEST_F(CommandFiles, BoardFileReads)
{
    const std::vector<uint8_t> dump = pattern(5000);
    board.model().setDumpContents(dump);
    struct Row {
        uint32_t offset;
        uint32_t length;
        int32_t result;
        size_t requested; // length that reached the drive
        bool intoCallersBuffer;
        size_t delivered; // bytes of the result that hold file contents
    };
    const Row rows[] = {
        {0, 1023, 1023, 1024, false, 1023},
        {0, 1024, 1024, 1024, true, 1024},
        {4096, 2048, 904, 2048, true, 904},  // a direct read that meets the end gives what came
        {4096, 1000, 904, 1024, false, 904},  // so does a short read: only what came counts
        {4096 * 2, 100, 0, 1024, false, 0},    // nothing came
        {0, 0, 0, 1024, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.offset << "+" << row.length);
        board.drives().reads.clear();
        std::vector<uint8_t> buffer(row.length + 1, 0xEE);
        EXPECT_EQ(read_dump_file(row.offset, buffer.data(), row.length), row.result);
        ASSERT_EQ(board.drives().reads.size(), 1u);
        const InProcessDrives::Read &read = board.drives().reads[0];
        EXPECT_EQ(read.path, kRoot + "DUMP.ROM");
        EXPECT_EQ(read.offset, row.offset);
        EXPECT_EQ(read.length, row.requested);
        EXPECT_EQ(read.buffer == buffer.data(), row.intoCallersBuffer);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(row.delivered),
                               dump.begin() + row.offset));
        EXPECT_EQ(buffer[row.length], 0xEE); // never past the caller's length
    }
}

TEST_F(CommandFiles, StatusFileHoldsTheReplyAndTheInformationBlock)
{
    const uint8_t reply[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    board.model().setReply(reply, sizeof reply);
    uint8_t got[4];
    EXPECT_EQ(read_status_file(0, got, sizeof got), 4);
    EXPECT_TRUE(std::equal(got, got + 4, reply));
    alignas(4096) uint8_t info[1024];
    EXPECT_EQ(read_status_file(8192, info, sizeof info), 1024);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(info)), board.model().label());
}

TEST_F(CommandFiles, NullBufferReadsNothing)
{
    EXPECT_EQ(read_status_file(0, nullptr, 16), 0);
    EXPECT_EQ(read_dump_file(0, nullptr, 4096), 0);
    EXPECT_EQ(read_file_unbuffered(kRoot + "DUMP.ROM", nullptr, 4096, 0), 0);
    EXPECT_TRUE(board.drives().reads.empty());
}

TEST(CommandFilesWithoutDrive, BeforeAnyDetectionNothingGoesAnywhere)
{
    InProcessBoard board;
    EXPECT_TRUE(link_reaches_no_drive(board.drives()));
    uint8_t buffer[4096];
    EXPECT_EQ(read_dump_file(0, buffer, sizeof buffer), 0);
    EXPECT_TRUE(board.drives().reads.empty());
}

// Capabilities belong to a thread: the calling one gives up all of them, so that root's right to
// pass over permission bits is gone for it alone and a folder's bits hold for it as for any user.
void drop_capabilities_of_this_thread()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    ASSERT_EQ(syscall(SYS_capset, &header, none), 0);
}

class UserFiles : public ::testing::Test {
protected:
    std::vector<uint8_t> contents(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> names(const std::string &folder)
    {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    TempDir dir;
};

TEST_F(UserFiles, WriteReplacesAWholeFile)
{
    const std::string path = dir.file("game.sav");
    const std::vector<uint8_t> longer = pattern(3000), shorter = pattern(100);
    ASSERT_EQ(write_file_whole(path, longer.data(), 3000), 3000);
    EXPECT_EQ(write_file_whole(path, shorter.data(), 100), 100);
    EXPECT_EQ(contents(path), shorter);
}

TEST_F(UserFiles, RefusedWriteLeavesTheFileAlone)
{
    const std::string path = dir.file("game.sav");
    const std::vector<uint8_t> data = pattern(64);
    ASSERT_EQ(write_file_whole(path, data.data(), 64), 64);
    EXPECT_EQ(write_file_whole(path, nullptr, 64), 0);
    EXPECT_EQ(contents(path), data);
    EXPECT_EQ(write_file_whole(dir.file("no/such/folder"), data.data(), 64), 0);
}

// Replaced whole or not at all: a write that the file size limit cuts short, made in a child
// process of its own, leaves the earlier file as it was and nothing beside it.
TEST_F(UserFiles, WriteCutShortLeavesTheEarlierFileAndNoOtherFile)
{
    const std::string path = dir.file("game.sav");
    const std::vector<uint8_t> earlier = pattern(3000);
    ASSERT_EQ(write_file_whole(path, earlier.data(), 3000), 3000);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
        const rlimit limit = {2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<uint8_t> bigger(8192, 0xAB);
        _exit(write_file_whole(path, bigger.data(), 8192) == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut write did not report a failure";
    EXPECT_EQ(contents(path), earlier);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"game.sav"});

    // A write that succeeds keeps the file's permissions.
    const std::vector<uint8_t> later(5000, 0x5C);
    ASSERT_EQ(write_file_whole(path, later.data(), 5000), 5000);
    EXPECT_EQ(contents(path), later);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A link is written through to the end of its chain and stays a link: a relative link is read from
// its own folder, and a link to nothing yet creates its target.
TEST_F(UserFiles, WriteThroughALinkReachesItsTargetAndKeepsTheLink)
{
    struct Link {
        const char *name;
        const char *target; // "@/" stands for the test's folder, making the target absolute
    };
    struct Case {
        const char *what;
        std::vector<Link> links;
        const char *reached; // the file that must hold the data
        bool reachedExists;
    } cases[] = {
        {"link beside its target", {{"out.sav", "game.sav"}}, "game.sav", true},
        {"chain through folders", {{"out.sav", "@/links/mid.sav"}, {"links/mid.sav", "../saves/game.sav"}},
         "saves/game.sav", true},
        {"link to nothing yet", {{"out.sav", "saves/new.sav"}}, "saves/new.sav", false},
    };
    const std::vector<uint8_t> data = pattern(100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir scratch;
        fs::create_directory(scratch.file("links"));
        fs::create_directory(scratch.file("saves"));
        auto target = [&](const Link &link) {
            const std::string text = link.target;
            return text.rfind("@/", 0) == 0 ? scratch.path() + text.substr(1) : text;
        };
        for (const Link &link : c.links)
            fs::create_symlink(target(link), scratch.file(link.name));
        if (c.reachedExists)
            std::ofstream(scratch.file(c.reached)) << std::string(3000, 'e');

        EXPECT_EQ(write_file_whole(scratch.file("out.sav"), data.data(), 100), 100);
        EXPECT_EQ(contents(scratch.file(c.reached)), data);
        for (const Link &link : c.links) {
            EXPECT_TRUE(fs::is_symlink(scratch.file(link.name))) << link.name;
            std::error_code notALink;
            EXPECT_EQ(fs::read_symlink(scratch.file(link.name), notALink).string(), target(link));
        }
    }
}

// An existing file stays writable where its folder takes no new file: a read-only folder refuses
// the new file beside it, a shared (sticky) folder of another user the rename over it.
TEST_F(UserFiles, ExistingFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    constexpr uid_t kAnotherUser = 4242;
    struct Case {
        const char *what;
        mode_t folderMode;
        mode_t fileMode;
        bool ownedByAnother; // the folder and the file belong to another user
        size_t later;        // bytes written over the earlier 3000
    } cases[] = {
        {"read-only folder", 0555, 0640, false, 5000},
        {"shared folder", 01777, 0666, true, 100},
    };
    std::vector<std::string> unshown;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.file(c.what);
        const std::string path = folder + "/game.sav";
        ASSERT_TRUE(fs::create_directory(folder));
        ASSERT_EQ(write_file_whole(path, pattern(3000).data(), 3000), 3000);
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        const auto giveAway = [](const std::string &name) {
            return chown(name.c_str(), kAnotherUser, kAnotherUser) == 0;
        };
        if (c.ownedByAnother && !(giveAway(path) && giveAway(folder))) {
            unshown.push_back(c.what); // only root can give files away
            continue;
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        const std::vector<uint8_t> later(c.later, 0x3C);
        bool replaceable = true;
        int32_t written = -1;
        std::thread([&] {
            drop_capabilities_of_this_thread();
            // A folder that lets its file go would let the file be replaced, and show nothing here.
            replaceable = unlink(path.c_str()) == 0;
            if (!replaceable)
                written = write_file_whole(path, later.data(), uint32_t(later.size()));
        }).join();
        chmod(folder.c_str(), 0755);
        ASSERT_FALSE(replaceable) << "the folder takes changes: the test shows nothing";

        EXPECT_EQ(written, int32_t(later.size()));
        EXPECT_EQ(contents(path), later);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        EXPECT_EQ(names(folder), std::vector<std::string>{"game.sav"});
    }
    if (!unshown.empty())
        GTEST_SKIP() << "not shown without root: " << unshown.front();
}

// Only a regular file is written: a FIFO, also one behind a link, stays what it is.
TEST_F(UserFiles, WriteOntoAFifoIsRefusedAndLeavesIt)
{
    const std::string fifo = dir.file("pipe.sav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("pipe.sav", dir.file("link.sav"));
    const std::vector<uint8_t> data = pattern(64);
    for (const char *name : {"pipe.sav", "link.sav"})
        EXPECT_EQ(write_file_whole(dir.file(name), data.data(), 64), 0) << name;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.sav")));
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"link.sav", "pipe.sav"}));
}

TEST_F(UserFiles, ReadsAtOffsets)
{
    const std::string path = dir.file("game.gb");
    const std::vector<uint8_t> data = pattern(4096);
    ASSERT_EQ(write_file_whole(path, data.data(), 4096), 4096);
    struct Row {
        uint32_t offset;
        uint32_t length;
        int32_t result;
    };
    for (Row row : {Row{0, 4096, 4096}, Row{1000, 100, 100}, Row{4000, 200, 96}, Row{5000, 10, 0}}) {
        SCOPED_TRACE(row.offset);
        std::vector<uint8_t> buffer(row.length);
        EXPECT_EQ(read_file_at(path, buffer.data(), row.length, row.offset), row.result);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + row.result, data.begin() + row.offset));
    }
    uint8_t byte;
    EXPECT_EQ(read_file_at(path, nullptr, 16, 0), 0);
    EXPECT_EQ(read_file_at(dir.file("missing.gb"), &byte, 1, 0), 0);
}

} // namespace
