#include "platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The least sector size any disk has.
constexpr uint32_t kSmallestSectorSize = 512;
// Assumed where sysfs tells none: the largest in use. Reads in its whole sectors are whole sectors
// of every smaller size too, where a guess too small makes a 4096-byte drive refuse them.
constexpr uint32_t kUnknownSectorSize = 4096;

std::string withSlash(std::string root)
{
    if (root.empty() || root.back() != '/')
        root += '/';
    return root;
}

std::string withoutSlash(const std::string &root)
{
    if (root.size() > 1 && root.back() == '/')
        return root.substr(0, root.size() - 1);
    return root;
}

std::vector<std::string> extraDrives()
{
    std::vector<std::string> roots;
    const char *env = std::getenv("MORQUIL_EXTRA_DRIVES");
    if (!env)
        return roots;
    std::stringstream list(env);
    std::string entry;
    while (std::getline(list, entry, ':'))
        if (!entry.empty())
            roots.push_back(withSlash(entry));
    return roots;
}

// The sysfs folder of block device major:minor; empty when there is no such block device.
fs::path blockDir(const std::string &sys, unsigned major, unsigned minor)
{
    std::error_code ec;
    fs::path dev = fs::canonical(fs::path(sys) / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor)), ec);
    return ec ? fs::path() : dev;
}

// The disk that holds a block device: the folder above a partition's, or the device's own.
fs::path diskDir(const std::string &sys, unsigned major, unsigned minor)
{
    fs::path dev = blockDir(sys, major, minor);
    std::error_code ec;
    return !dev.empty() && fs::exists(dev / "partition", ec) ? dev.parent_path() : dev;
}

// udev writes unusual characters of a label as \xNN.
std::string decodeUdevName(const std::string &name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// Bytes written to fd, all `length` unless a write failed.
size_t writeAll(int fd, const uint8_t *data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// The device of the open file fd. It comes from the mounted volume, so cached attributes serve: no
// round trip to the drive (a FUSE mount would ask its server).
bool deviceOf(int fd, uint64_t *device)
{
    struct statx st;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &st) != 0)
        return false;
    *device = static_cast<uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    return true;
}

// Removes the file at `path` if it is still the one open at fd, and no other that took its name.
void removeOpenedFile(int fd, const std::string &path)
{
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino)
        ::unlink(path.c_str());
}

class LinuxPlatform : public Platform {
public:
    explicit LinuxPlatform(SystemPaths paths) : paths_(std::move(paths)) {}

    std::vector<std::string> driveRoots() override
    {
        std::vector<std::string> roots = extraDrives();
        for (const MountEntry &m : mounts()) {
            if (blockDir(paths_.sys, m.major, m.minor).empty())
                continue;
            std::string root = withSlash(m.mountPoint);
            bool listed = false;
            for (const std::string &r : roots)
                listed = listed || r == root;
            if (!listed)
                roots.push_back(root);
        }
        return roots;
    }

    bool isRemovable(const std::string &root) override
    {
        for (const std::string &extra : extraDrives())
            if (extra == withSlash(root))
                return true;
        MountEntry m;
        return blockDeviceOf(root, &m) && sysfsRemovable(m);
    }

    std::string volumeLabel(const std::string &root) override
    {
        MountEntry m;
        if (!blockDeviceOf(root, &m))
            return {};
        // udev's links point at the device node, which bears the kernel's name of the device.
        const fs::path kernelName = blockDir(paths_.sys, m.major, m.minor).filename();
        std::error_code ec;
        for (const auto &link : fs::directory_iterator(paths_.byLabel, ec)) {
            std::error_code unreadable;
            if (fs::read_symlink(link.path(), unreadable).filename() == kernelName && !unreadable)
                return decodeUdevName(link.path().filename().string());
        }
        return {};
    }

    // Asked before every board file access. The device number comes from the mounted volume, so
    // cached attributes serve: no round trip to the drive (a FUSE mount would ask its server).
    uint64_t volumeId(const std::string &root) override
    {
        struct statx st;
        if (::statx(AT_FDCWD, root.c_str(), AT_STATX_DONT_SYNC, 0, &st) != 0)
            return 0;
        return static_cast<uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    }

    // O_DIRECT, a fresh open each time. A request that keeps to the sector rules (offset, length and
    // buffer all multiples of the volume's logical sector size) is read straight into the caller's
    // buffer. Any other request is not refused: the smallest span of whole sectors around it is
    // read into an aligned bounce buffer and the asked bytes are copied out, so it too sees the
    // board's current bytes. Every byte more crosses the board's slow link, hence the volume's own
    // sector size where sysfs tells it.
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
        if (fd < 0)
            return -1;
        uint64_t device = 0;
        const bool known = deviceOf(fd, &device);
        if (volume != kAnyVolume && (!known || device != volume)) {
            ::close(fd);
            return -1;
        }
        const uint64_t sector = known ? sectorSizeOf(major(device), minor(device)) : kUnknownSectorSize;
        int64_t result = -1;
        bool aligned = offset % sector == 0 && length % sector == 0
                       && reinterpret_cast<uintptr_t>(buffer) % sector == 0;
        if (aligned) {
            ssize_t n = ::pread(fd, buffer, length, static_cast<off_t>(offset));
            result = n < 0 ? -1 : n;
        } else {
            uint64_t start = offset - offset % sector;
            uint64_t end = (offset + length + sector - 1) / sector * sector;
            size_t span = static_cast<size_t>(end - start);
            std::unique_ptr<uint8_t, decltype(&std::free)> bounce(
                static_cast<uint8_t *>(std::aligned_alloc(sector, span)), &std::free);
            if (bounce) {
                ssize_t n = ::pread(fd, bounce.get(), span, static_cast<off_t>(start));
                if (n >= 0) {
                    uint64_t skip = offset - start;
                    uint64_t got = static_cast<uint64_t>(n) > skip ? static_cast<uint64_t>(n) - skip : 0;
                    result = static_cast<int64_t>(got < length ? got : length);
                    std::memcpy(buffer, bounce.get() + skip, static_cast<size_t>(result));
                }
            }
        }
        ::close(fd);
        return result;
    }

    // O_SYNC: the board acts on what reaches its sectors, so the command must not wait in the
    // page cache for write-back.
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length, uint64_t volume) override
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_SYNC, 0666);
        if (fd < 0)
            return -1;
        // The caller checked the volume at the path before, but the drive may have gone since (a
        // desktop unmounts a pulled board lazily), and then the open made the file in the bare
        // mount folder, on the user's own disk.
        uint64_t device = 0;
        if (!deviceOf(fd, &device) || device != volume) {
            removeOpenedFile(fd, path);
            ::close(fd);
            return -1;
        }
        const size_t done = writeAll(fd, data, length);
        ::close(fd);
        return done == 0 && length > 0 ? -1 : static_cast<int64_t>(done);
    }

private:
    // sysfs is asked once per device rather than on every read: the reads of one dump all go to the
    // board's volume. A device number that came back for another disk and kept a smaller size than
    // that disk's makes its reads fail, never read wrong bytes.
    uint64_t sectorSizeOf(unsigned major, unsigned minor)
    {
        std::lock_guard<std::mutex> lock(sectorLock_);
        const dev_t device = makedev(major, minor);
        if (sectorSize_ == 0 || device != sectorDevice_) {
            sectorDevice_ = device;
            sectorSize_ = logical_sector_size(paths_.sys, major, minor);
        }
        return sectorSize_;
    }

    std::vector<MountEntry> mounts() const
    {
        std::ifstream in(paths_.mountinfo);
        std::stringstream text;
        text << in.rdbuf();
        return parse_mountinfo(text.str());
    }

    // The block device behind a mount point; false for file systems without one (FUSE, tmpfs, ...).
    bool blockDeviceOf(const std::string &root, MountEntry *found) const
    {
        const std::string point = withoutSlash(root);
        bool any = false;
        for (const MountEntry &m : mounts()) {
            if (m.mountPoint == point) { // the last mount on a point is the one in view
                *found = m;
                any = true;
            }
        }
        return any && !blockDir(paths_.sys, found->major, found->minor).empty();
    }

    bool sysfsRemovable(const MountEntry &m) const
    {
        fs::path disk = diskDir(paths_.sys, m.major, m.minor);
        if (disk.empty())
            return false;
        std::ifstream removable(disk / "removable");
        char flag = 0;
        if (removable.get(flag) && flag == '1')
            return true;
        // USB disks often say removable=0; the mass-storage driver on the way up tells them apart.
        std::error_code ec;
        const fs::path devices = fs::canonical(fs::path(paths_.sys) / "devices", ec);
        for (fs::path p = disk; p != devices && p.has_relative_path(); p = p.parent_path()) {
            fs::path driver = fs::read_symlink(p / "driver", ec);
            if (!ec && (driver.filename() == "usb-storage" || driver.filename() == "uas"))
                return true;
        }
        return false;
    }

    SystemPaths paths_;
    std::mutex sectorLock_;
    dev_t sectorDevice_ = 0;
    uint64_t sectorSize_ = 0; // 0: not asked yet
};

LinuxPlatform linuxPlatform{SystemPaths{}};
Platform *current = &linuxPlatform;

} // namespace

std::unique_ptr<Platform> make_linux_platform(const SystemPaths &paths)
{
    return std::make_unique<LinuxPlatform>(paths);
}

Platform &platform()
{
    return *current;
}

void set_platform(Platform *replacement)
{
    current = replacement ? replacement : &linuxPlatform;
}

int64_t read_plain_file(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length)
{
    // Opened without blocking: a FIFO would otherwise wait here for a writer that never comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    size_t done = 0;
    int64_t result = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = -1;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done > 0 ? static_cast<int64_t>(done) : result;
}

namespace {

// A new file beside `path` for its replacement, named after it, created with the usual permissions
// (0666 less the umask), or those of the file at `path` when there is one. -1 when none can be made.
int createReplacement(const std::string &path, std::string *name)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Cut so that the name stays within the 255 bytes a file name may have.
    const std::string base = path.substr(slash + 1, 200);
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".part";
        int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue; // another writer's; try the next name
        struct stat target;
        if (fd >= 0 && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode))
            ::fchmod(fd, target.st_mode & 0777);
        return fd;
    }
    return -1;
}

// Where a write to `path` must land: `path` itself or, when it is a symbolic link, the end of its
// chain of links (a relative one read from the link's own folder), which need not exist yet.
// Empty, with errno set, when the chain can't be followed to its end.
std::string linkTarget(std::string path)
{
    constexpr int kMaxLinksFollowed = 40; // the kernel's own limit
    for (int followed = 0; followed < kMaxLinksFollowed; ++followed) {
        struct stat entry;
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<size_t>(n) == sizeof target) {
            if (n > 0)
                errno = ENAMETOOLONG;
            return std::string();
        }
        const std::string text(target, static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        path = text[0] == '/' ? text : folder + text;
    }
    errno = ELOOP;
    return std::string();
}

// The folder refused the new file or its rename (no write permission, or a sticky folder whose
// file belongs to another user), while the file itself may still take a write.
bool folderRefused(int error)
{
    return error == EACCES || error == EPERM;
}

// Room for `size` bytes in the file fd of `earlierSize` bytes. On failure the file is as it was and
// errno tells why.
bool reserve(int fd, off_t earlierSize, off_t size)
{
    if (size <= earlierSize)
        return true;
    const int error = ::posix_fallocate(fd, earlierSize, size - earlierSize);
    if (error == 0)
        return true;
    // Whatever part of the room was made goes again.
    while (::ftruncate(fd, earlierSize) != 0 && errno == EINTR) {
    }
    errno = error;
    return false;
}

// Closes fd after `done` tells whether the writing before succeeded; true when both did. On failure
// errno tells the first reason (EIO for a write that took nothing without one).
bool closeWritten(int fd, bool done)
{
    int error = done ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    errno = error;
    return error == 0;
}

// An existing file overwritten where it lies. Not whole-or-nothing, so the room is made first: a
// full disk or the file size limit then fails the write before any byte of the file changed.
int64_t overwriteInPlace(const std::string &path, const uint8_t *data, size_t length)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const off_t size = static_cast<off_t>(length);
    struct stat opened;
    const int refused = ::fstat(fd, &opened) != 0 ? errno : (S_ISREG(opened.st_mode) ? 0 : EINVAL);
    if (refused != 0) {
        ::close(fd);
        errno = refused;
        return -1;
    }
    errno = 0;
    const bool written = reserve(fd, opened.st_size, size) && writeAll(fd, data, length) == length &&
                         ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    return closeWritten(fd, written) ? static_cast<int64_t>(length) : -1;
}

} // namespace

// Replaced whole or not at all: the data goes to a new file in the same folder, is flushed to the
// disk, and only then takes the target's name. On any failure the new file is removed again and an
// earlier file at `path` keeps its contents, so a full disk or a pulled stick never leaves half a
// dump where a good one was. A link is written through to its target and stays a link. An existing
// file in a folder that takes no new file is overwritten in place instead. On failure errno tells
// the first reason.
int64_t write_plain_file(const std::string &path, const uint8_t *data, size_t length)
{
    const std::string target = linkTarget(path);
    if (target.empty())
        return -1;
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A rename would put a plain file in place of a FIFO or a device node.
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    std::string replacement;
    int fd = createReplacement(target, &replacement);
    if (fd < 0)
        return exists && folderRefused(errno) ? overwriteInPlace(target, data, length) : -1;
    errno = 0;
    const bool written = closeWritten(fd, writeAll(fd, data, length) == length && ::fsync(fd) == 0);
    const int writeError = errno;
    if (!written) {
        ::unlink(replacement.c_str());
        errno = writeError;
        return -1;
    }
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(replacement.c_str());
        if (exists && folderRefused(renameError))
            return overwriteInPlace(target, data, length);
        errno = renameError;
        return -1;
    }
    return static_cast<int64_t>(length);
}

std::vector<MountEntry> parse_mountinfo(const std::string &text)
{
    std::vector<MountEntry> entries;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        MountEntry m;
        if (std::sscanf(device.c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        // The kernel writes space, tab, newline and backslash as \ooo.
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                m.mountPoint += static_cast<char>(std::strtol(point.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                m.mountPoint += point[i];
            }
        }
        entries.push_back(m);
    }
    return entries;
}

uint32_t logical_sector_size(const std::string &sys, unsigned major, unsigned minor)
{
    fs::path disk = diskDir(sys, major, minor);
    if (disk.empty())
        return kUnknownSectorSize;
    std::ifstream in(disk / "queue" / "logical_block_size");
    uint32_t size = 0;
    // The block layer allows powers of two from 512 to the page size; anything else is no answer.
    if (in >> size && size >= kSmallestSectorSize && size <= 65536 && (size & (size - 1)) == 0)
        return size;
    return kUnknownSectorSize;
}
