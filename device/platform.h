// The operating-system services that the board link needs: drives, their labels, reads past the
// page cache and command-file writes. Linux implements them in platform_linux.cpp; tests replace
// the board-facing part with a drive served in-process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Platform {
public:
    virtual ~Platform() = default;
    // Drive roots, each ending in '/', in the order in which detection tries them.
    virtual std::vector<std::string> driveRoots() = 0;
    virtual bool isRemovable(const std::string &root) = 0;
    // Volume label; empty when none can be read.
    virtual std::string volumeLabel(const std::string &root) = 0;
    // Identity of the volume mounted at root right now (0: nothing there). Lets the link notice that
    // the board's drive went away and a bare folder took its place.
    virtual uint64_t volumeId(const std::string &root) = 0;
    // One fresh open and one read of an existing file past the page cache. The file opened must lie
    // on `volume` (a volumeId; kAnyVolume: anywhere), else nothing is read: a drive that went away
    // between the caller's check and the open leaves a folder of the user's own disk at the path.
    // Bytes delivered; -1 when the file can't be opened or read, or lies elsewhere.
    virtual int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                                 uint64_t volume) = 0;
    // Creates or truncates the file on `volume`, writes the data with one write, closes it. A file
    // that the open made anywhere else is removed again, unwritten. Bytes written (fewer than
    // `length` when the write failed part way); -1 when the file can't be created on `volume` or
    // nothing could be written.
    virtual int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length,
                                     uint64_t volume) = 0;
};

// readUncached's volume for a file wherever it lies; no volumeId is 0.
constexpr uint64_t kAnyVolume = 0;

// Where the Linux platform reads the system's state: the system's own places by default, recorded
// trees in tests.
struct SystemPaths {
    std::string mountinfo = "/proc/self/mountinfo";
    std::string sys = "/sys";
    std::string byLabel = "/dev/disk/by-label";
};
// The Linux platform over the state under `paths`.
std::unique_ptr<Platform> make_linux_platform(const SystemPaths &paths);

// The platform in use; Linux unless a test installed another.
Platform &platform();
// Installs `replacement` (nullptr restores Linux). Not while the board is in use.
void set_platform(Platform *replacement);

// The user's own files, with ordinary cached access. Bytes moved; -1 on failure, also at once for
// anything but a regular file (a FIFO, a device node). A write reaches the end of a chain of
// symbolic links and leaves the links as they are; it replaces that file whole, or on failure leaves
// it as it was and no other file beside it. An existing file whose folder takes no new file is
// overwritten in place instead. A failed write leaves its reason in errno.
int64_t read_plain_file(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length);
int64_t write_plain_file(const std::string &path, const uint8_t *data, size_t length);

// One mounted file system as /proc/self/mountinfo lists it.
struct MountEntry {
    std::string mountPoint; // escapes decoded
    unsigned major = 0;
    unsigned minor = 0;
};
std::vector<MountEntry> parse_mountinfo(const std::string &text);

// Logical sector size of block device major:minor (its disk's, for a partition) as the sysfs tree
// at `sys` tells it; when it tells none (no block device, as for FUSE), 4096, the largest in use:
// a read in whole sectors of 4096 is whole sectors of any smaller size too.
uint32_t logical_sector_size(const std::string &sys, unsigned major, unsigned minor);
