/*
 * Serves simulated drives from memory as a Platform and installs one over a simulated board.
 * Drives are kept in a std::list, so the references from addDrive and drive() stay valid while
 * others are added or removed. A path maps to a drive by root prefix, and the rest of the path is
 * the file name handed to the BoardModel. Each read and write is recorded before it is checked, so
 * tests can count attempts that failed. InProcessBoard swaps the platform and HID backend in at
 * construction and back out at destruction.
 */
#include "in_process_board.h"

#include "board_detection.h"
#include "hid_transport.h"
#include "msc_transport.h"

SimDrive &InProcessDrives::addDrive(const std::string &root, BoardModel *board, bool removable,
                                    const std::string &label)
{
    SimDrive drive;
    drive.root = root;
    drive.board = board;
    drive.removable = removable;
    drive.label = label;
    // Volume ids start at 1 and are not reused, so a root that is removed and added again gets a
    // new id; 0 is what an unknown path gets.
    drive.volume = nextVolume_++;
    drives_.push_back(drive);
    return drives_.back();
}

void InProcessDrives::removeDrive(const std::string &root)
{
    // Removes every drive with that root.
    drives_.remove_if([&](const SimDrive &d) { return d.root == root; });
}

SimDrive *InProcessDrives::drive(const std::string &root)
{
    for (SimDrive &d : drives_)
        if (d.root == root)
            return &d;
    return nullptr;
}

SimDrive *InProcessDrives::driveOf(const std::string &path, std::string *name)
{
    for (SimDrive &d : drives_) {
        // The first drive in added order whose root prefixes the path wins; because roots end in
        // '/', "/a/" matches "/a/status" with name "status".
        if (path.compare(0, d.root.size(), d.root) == 0) {
            *name = path.substr(d.root.size());
            return &d;
        }
    }
    return nullptr;
}

std::vector<std::string> InProcessDrives::driveRoots()
{
    std::vector<std::string> roots;
    for (const SimDrive &d : drives_)
        roots.push_back(d.root);
    return roots;
}

bool InProcessDrives::isRemovable(const std::string &root)
{
    std::string name;
    SimDrive *d = driveOf(root, &name);
    // Any path on a removable drive counts, not only its root.
    return d && d->removable;
}

std::string InProcessDrives::volumeLabel(const std::string &root)
{
    std::string name;
    SimDrive *d = driveOf(root, &name);
    return d ? d->label : std::string();
}

uint64_t InProcessDrives::volumeId(const std::string &root)
{
    std::string name;
    SimDrive *d = driveOf(root, &name);
    // Only the exact root gets an id: "/a/x" on drive "/a/" gives 0, as does an unknown path.
    return d && name.empty() ? d->volume : 0;
}

int64_t InProcessDrives::readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                                      uint64_t volume)
{
    // Recorded before any check, so a read that then fails still counts.
    reads.push_back({path, offset, buffer, length});
    std::string name;
    SimDrive *d = driveOf(path, &name);
    // kAnyVolume skips the volume check; otherwise the read fails once the drive has been replaced
    // since the caller took its volume id.
    if (!d || !d->board || !d->board->hasFile(name) || (volume != kAnyVolume && volume != d->volume))
        return -1;
    return static_cast<int64_t>(d->board->readFile(name, offset, buffer, length));
}

// As on Linux: the part of a file that the board took counts, and a file for another volume is
// not made at all.
int64_t InProcessDrives::writeCommandFile(const std::string &path, const uint8_t *data, size_t length,
                                          uint64_t volume)
{
    writes.push_back(path);
    std::string name;
    SimDrive *d = driveOf(path, &name);
    // Refusals are used up first and don't count against writesLeft.
    if (d && d->refuseNext > 0) {
        --d->refuseNext;
        return -1;
    }
    // writesLeft counts down, and at 0 the next write sets failWrites for good: with writesLeft 2,
    // two writes go through and the third and every later one fail.
    if (d && d->writesLeft == 0)
        d->failWrites = true;
    else if (d && d->writesLeft > 0)
        --d->writesLeft;
    // Unlike reads, there is no any-volume case here: the volume must match exactly.
    if (!d || !d->board || d->failWrites || volume != d->volume)
        return -1;
    return d->board->writeCommandFile(name, data, length);
}

InProcessBoard::InProcessBoard()
{
    // The default arguments make kRoot removable with an empty label.
    drives_.addDrive(kRoot, &sim_.model());
    set_platform(&drives_);
    hid_set_backend(&sim_.hid());
    deviceInfo = DeviceInfo();
}

InProcessBoard::~InProcessBoard()
{
    hid_set_backend(nullptr);
    set_platform(nullptr);
    deviceInfo = DeviceInfo();
}

testing::AssertionResult link_reaches_no_drive(InProcessDrives &drives)
{
    size_t writes = drives.writes.size(), reads = drives.reads.size();
    uint8_t block[512] = {0, kSysCommandClass, SYS_GET_ID};
    int32_t sent = send_command_blocks(block, sizeof block);
    uint8_t reply[16];
    int32_t read = read_status_file(0, reply, sizeof reply);
    // Any nonzero result or any new entry in reads or writes fails; the counts are the differences
    // from before the call.
    if (sent || read || drives.writes.size() != writes || drives.reads.size() != reads)
        return testing::AssertionFailure() << "sent " << sent << ", read " << read << ", "
                                           << drives.writes.size() - writes << " writes, "
                                           << drives.reads.size() - reads << " reads reached a drive";
    return testing::AssertionSuccess();
}
