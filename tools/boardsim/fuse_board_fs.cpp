#define FUSE_USE_VERSION 31
#include "fuse_board_fs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <unistd.h>

namespace {

time_t mountTime;
FuseCaching caching = FuseCaching::None;

SimBoard &board()
{
    return *static_cast<SimBoard *>(fuse_get_context()->private_data);
}

BoardModel &model()
{
    return board().model();
}

// Only the root folder holds files, so a name with a '/' in it matches none.
std::string nameOf(const char *path)
{
    return path[0] == '/' ? path + 1 : path;
}

void *fsInit(fuse_conn_info *connection, fuse_config *config)
{
    if (caching == FuseCaching::Kernel) {
        // A file's pages and attributes stay cached across opens and are not dropped when the
        // board changes them, so only a reader that bypasses the cache sees the board as it is.
        // Writes still reach the board at once: a write cache would be written back at the
        // file's close anyway.
        config->direct_io = 0;
        config->kernel_cache = 1;
        config->attr_timeout = 3600;
        config->entry_timeout = 3600;
        config->negative_timeout = 0;
        connection->want &= ~FUSE_CAP_AUTO_INVAL_DATA;
        return fuse_get_context()->private_data;
    }
    // The board's files change behind the kernel's back: neither their bytes nor their attributes
    // may be cached. Their names may, as the kernel keeps those of a real drive: a look-up on every
    // open would be a round trip that no real board costs.
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->attr_timeout = 0;
    config->entry_timeout = 1;
    config->negative_timeout = 0;
    return fuse_get_context()->private_data;
}

void setFileCaching(fuse_file_info *fi)
{
    fi->direct_io = caching == FuseCaching::None;
    fi->keep_cache = caching == FuseCaching::Kernel;
}

int fsGetattr(const char *path, struct stat *st, fuse_file_info *)
{
    *st = {};
    st->st_uid = getuid();
    st->st_gid = getgid();
    st->st_atime = st->st_mtime = st->st_ctime = mountTime;
    std::string name = nameOf(path);
    if (name.empty()) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    // Getting the attributes of a name is how the kernel looks it up.
    board().link().lookedUp(name);
    if (!model().hasFile(name))
        return -ENOENT;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(model().fileSize(name));
    return 0;
}

int fsReaddir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    if (!nameOf(path).empty())
        return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const std::string &name : model().fileNames())
        fill(buffer, name.c_str(), nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int fsOpen(const char *path, fuse_file_info *fi)
{
    std::string name = nameOf(path);
    if (!model().hasFile(name))
        return -ENOENT;
    bool writing = (fi->flags & O_ACCMODE) != O_RDONLY;
    if (writing && !BoardModel::isCommandFileName(name))
        return -EACCES;
    if (writing && (fi->flags & O_TRUNC))
        model().writeCommandFile(name, nullptr, 0);
    setFileCaching(fi);
    board().link().opened(name);
    return 0;
}

int fsCreate(const char *path, mode_t, fuse_file_info *fi)
{
    std::string name = nameOf(path);
    if (!BoardModel::isCommandFileName(name))
        return -EACCES;
    model().writeCommandFile(name, nullptr, 0);
    setFileCaching(fi);
    board().link().opened(name);
    return 0;
}

int fsTruncate(const char *path, off_t size, fuse_file_info *)
{
    std::string name = nameOf(path);
    if (!BoardModel::isCommandFileName(name))
        return -EACCES;
    if (size != 0)
        return -EINVAL;
    model().writeCommandFile(name, nullptr, 0);
    return 0;
}

int fsRead(const char *path, char *buffer, size_t size, off_t offset, fuse_file_info *)
{
    const LinkModel::Clock::time_point began = LinkModel::Clock::now();
    const std::string name = nameOf(path);
    const size_t served = model().readFile(name, static_cast<uint64_t>(offset), reinterpret_cast<uint8_t *>(buffer), size);
    board().link().moved(name, served, began);
    return static_cast<int>(served);
}

int fsWrite(const char *path, const char *data, size_t size, off_t offset, fuse_file_info *)
{
    std::string name = nameOf(path);
    if (!BoardModel::isCommandFileName(name))
        return -EACCES;
    const LinkModel::Clock::time_point began = LinkModel::Clock::now();
    const int64_t taken = model().writeCommandFile(name, reinterpret_cast<const uint8_t *>(data), size,
                                                   static_cast<uint64_t>(offset));
    board().link().moved(name, taken > 0 ? uint64_t(taken) : 0, began);
    // A short count is the writer's to see: its next write, of the rest, is refused with EIO.
    return taken < 0 ? -EIO : static_cast<int>(taken);
}

fuse_operations makeOperations()
{
    fuse_operations ops = {};
    ops.init = fsInit;
    ops.getattr = fsGetattr;
    ops.readdir = fsReaddir;
    ops.open = fsOpen;
    ops.create = fsCreate;
    ops.truncate = fsTruncate;
    ops.read = fsRead;
    ops.write = fsWrite;
    return ops;
}

void reply(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Carries out the complete lines in `pending`; false once "quit" came.
bool runControlLines(SimBoard &board, std::string &pending)
{
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line == "quit") {
            reply("ok");
            return false;
        }
        reply(board.control(line));
    }
    return true;
}

void serve(fuse_session *session, SimBoard &board)
{
    fuse_buf request = {};
    std::string pending;
    while (!fuse_session_exited(session)) {
        pollfd fds[2] = {{fuse_session_fd(session), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue; // a signal may have ended the session
            break;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break; // unmounted from outside
        if (fds[0].revents & POLLIN) {
            int got = fuse_session_receive_buf(session, &request);
            if (got == -EINTR)
                continue;
            if (got <= 0)
                break;
            fuse_session_process_buf(session, &request);
        }
        if (fds[1].revents) {
            char chunk[4096];
            ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                break; // whoever drove us is gone
            pending.append(chunk, static_cast<size_t>(n));
            if (!runControlLines(board, pending))
                break;
        }
    }
    std::free(request.mem);
}

} // namespace

int run_fuse_board(SimBoard &board, const std::string &mountPoint, FuseCaching fileCaching)
{
    mountTime = std::time(nullptr);
    caching = fileCaching;
    static const fuse_operations operations = makeOperations();
    // auto_unmount: fusermount3 takes the mount down even if this process is killed.
    const char *argv[] = {"morquil-boardsim", "-o", "fsname=morquil-boardsim,subtype=morquil-boardsim,auto_unmount"};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char **>(argv));
    fuse *fs = fuse_new(&args, &operations, sizeof operations, &board);
    fuse_opt_free_args(&args);
    if (!fs) {
        reply("error FUSE could not be set up");
        return 1;
    }
    if (fuse_mount(fs, mountPoint.c_str()) != 0) {
        reply("error can't mount on " + mountPoint);
        fuse_destroy(fs);
        return 1;
    }
    fuse_session *session = fuse_get_session(fs);
    fuse_set_signal_handlers(session);
    reply("ready");
    serve(session, board);
    fuse_remove_signal_handlers(session);
    fuse_unmount(fs);
    fuse_destroy(fs);
    return 0;
}
