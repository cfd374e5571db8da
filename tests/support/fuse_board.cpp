/*
 * Runs the board simulator as a child process that mounts FUSE on a folder inside a temporary
 * folder, and talks to it over a Unix socket pair wired to the child's standard input and output.
 * The constructor spawns it and waits for a "ready" line. control() sends one line and reads one
 * reply through readLine, which keeps partial reads in pending_. stop(), called by the destructor
 * or after a failed start, asks the simulator to quit, escalates to SIGTERM and SIGKILL, then
 * detaches the mount if it is still listed. failure_ stays empty only when the start succeeded.
 */
#include "fuse_board.h"

#include "board_detection.h"
#include "hid_transport.h"
#include "platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// Only there to end a hung simulator; a loaded CI machine with sanitizers can be slow.
constexpr int kMountTimeoutMs = 60000;
constexpr int kReplyTimeoutMs = 60000;

// Checks every 10 ms until the child is reaped or time runs out; with 5000 ms that is at most 501
// checks.
bool waitForExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// argv points into the strings of `arguments`, so they must outlive the spawn call; the list ends
// with the null pointer that posix_spawnp needs.
pid_t spawn(const std::vector<std::string> &arguments, int channel)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The one socket end becomes both stdin and stdout of the child; -1 leaves the child's
    // standard streams as the parent's.
    if (channel >= 0) {
        posix_spawn_file_actions_adddup2(&actions, channel, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, channel, STDOUT_FILENO);
    }
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0]; any failure is reported as pid -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

// mountPoint_ is built from dir_, which is declared before it, so the temporary folder exists
// first.
FuseBoard::FuseBoard(const std::vector<std::string> &options) : mountPoint_(dir_.file("board"))
{
    if (mkdir(mountPoint_.c_str(), 0755) != 0) {
        failure_ = "can't create the mount point " + mountPoint_;
        return;
    }
    // A socket rather than pipes: writing to a simulator that died gives an error, not SIGPIPE.
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of other children; the dup2 in the spawn gives the child
    // copies without that flag.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        failure_ = "can't create the control channel";
        return;
    }
    channel_ = ends[0];
    std::vector<std::string> arguments = {MORQUIL_BOARDSIM_EXE, mountPoint_};
    arguments.insert(arguments.end(), options.begin(), options.end());
    pid_ = spawn(arguments, ends[1]);
    // The parent closes the child's end, so a simulator that dies shows up as end of file on
    // channel_.
    close(ends[1]);
    if (pid_ < 0) {
        failure_ = std::string("can't start ") + MORQUIL_BOARDSIM_EXE;
        return;
    }
    // Any answer but "ready" counts as a failed mount, including the empty one that a timeout or a
    // closed socket gives.
    std::string first = readLine(kMountTimeoutMs);
    if (first != "ready") {
        failure_ = "morquil-boardsim did not mount FUSE on " + mountPoint_ + ": "
                   + (first.empty() ? std::string("no answer") : first)
                   + " (is /dev/fuse there and fusermount3 installed?)";
        stop();
    }
}

FuseBoard::~FuseBoard()
{
    stop();
}

std::string FuseBoard::readLine(int timeoutMs)
{
    // One deadline covers the whole line, so several partial reads together still wait no longer
    // than timeoutMs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd = {channel_, POLLIN, 0};
        // A timeout or a poll error returns "" and keeps whatever was already buffered in
        // pending_.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char chunk[512];
        ssize_t n = read(channel_, chunk, sizeof chunk);
        if (n <= 0)
            return {};
        pending_.append(chunk, static_cast<size_t>(n));
    }
    // Only the first line is returned; any bytes after its newline stay in pending_ for the next
    // call.
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

std::string FuseBoard::control(const std::string &line)
{
    if (channel_ < 0)
        return {};
    std::string out = line + "\n";
    // MSG_NOSIGNAL makes a send to a dead simulator fail with an error instead of raising SIGPIPE;
    // a short send is treated as no reply.
    if (send(channel_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
        return {};
    return readLine(kReplyTimeoutMs);
}

std::map<std::string, uint64_t> FuseBoard::traffic()
{
    std::map<std::string, uint64_t> counts;
    std::istringstream reply(control("traffic"));
    std::string word;
    // The reply must start with "ok"; each later "name=number" word is counted, e.g. "ok
    // status-bytes=512" gives {"status-bytes": 512}. Words without '=' are skipped.
    if (!(reply >> word) || word != "ok")
        return counts;
    while (reply >> word) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos)
            counts[word.substr(0, equals)] = std::stoull(word.substr(equals + 1));
    }
    return counts;
}

bool FuseBoard::stillMounted() const
{
    // Looks in this process's mount table for an entry equal to mountPoint_ exactly, which has no
    // trailing slash, unlike root().
    std::ifstream in("/proc/self/mountinfo");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const MountEntry &m : parse_mountinfo(text))
        if (m.mountPoint == mountPoint_)
            return true;
    return false;
}

void FuseBoard::stop()
{
    // pid_ is positive only after a successful spawn; "quit" goes out before the channel closes so
    // the simulator can unmount on its own.
    if (pid_ > 0) {
        control("quit");
        close(channel_);
        channel_ = -1;
        // Waits 5 s for a clean exit, then 2 s after SIGTERM, then blocks after SIGKILL, so the
        // child is reaped on every path.
        if (!waitForExit(pid_, 5000)) {
            kill(pid_, SIGTERM);
            if (!waitForExit(pid_, 2000)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        pid_ = -1;
    }
    // An open channel with no child is left when the spawn itself failed.
    if (channel_ >= 0) {
        close(channel_);
        channel_ = -1;
    }
    // The simulator unmounts as it ends; this covers one that was killed.
    if (stillMounted())
        detach();
}

void FuseBoard::detach()
{
    // -z detaches lazily, so the unmount goes through even while files on the mount are open; the
    // call waits for the helper to finish.
    pid_t helper = spawn({"fusermount3", "-u", "-z", mountPoint_}, -1);
    if (helper > 0)
        waitpid(helper, nullptr, 0);
}

void report_unusable_fuse(const FuseBoard &board)
{
    // Only the exact value "true" turns the skip into a failure. FAIL and GTEST_SKIP return only
    // from this function, which is why the caller returns too.
    const char *ci = std::getenv("CI");
    if (ci && std::string(ci) == "true")
        FAIL() << board.failure();
    GTEST_SKIP() << "FUSE is not usable here: " << board.failure();
}

void FuseBoardTest::SetUp()
{
    set_platform(nullptr);
    hid_set_backend(nullptr);
    deviceInfo = DeviceInfo();
    board_ = std::make_unique<FuseBoard>(simOptions());
    if (!board_->mounted()) {
        report_unusable_fuse(*board_);
        return;
    }
    // Set only once the mount succeeded; the value is root(), with its trailing '/'.
    extraDrives_ = std::make_unique<ScopedEnv>("MORQUIL_EXTRA_DRIVES", board_->root());
}

void FuseBoardTest::TearDown()
{
    // The variable is restored before the board goes, so it never names a folder that is no longer
    // mounted.
    extraDrives_.reset();
    hid_set_backend(nullptr);
    deviceInfo = DeviceInfo();
    board_.reset();
}
