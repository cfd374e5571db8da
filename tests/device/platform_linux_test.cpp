/*
 * Tests the Linux platform layer against recorded systems and against live temporary folders.
 * `recorded()` points a `SystemPaths` at a recorded mountinfo, sysfs tree and by-label folder, and
 * `make_linux_platform` reads those files in place of the running system's. `kRecordedMounts`
 * holds the expected answer for each mount, and the tests derive their expectations from it. Tests
 * on recorded data set `MORQUIL_EXTRA_DRIVES` empty, so only recorded mounts count.
 */
#include "platform.h"
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// One mount of a recorded system (tests/device/recorded_systems, whose README tells why).
struct RecordedMount {
    // Names a folder under recorded_systems and is passed to `recorded()`.
    const char *system;
    const char *mountPoint;
    // Drive rows are expected in `driveRoots()` in the order they appear in the table.
    bool drive; // a block device: detection tries it
    bool removable;
    const char *label;
    // Compared with `logical_sector_size` for the mount's major:minor numbers.
    uint32_t sectorSize; // no block device: the largest in use
};

// Row order within a system is the expected drive order, so reordering rows changes the test. The
// laptop yields four drive roots and the desktop five.
const RecordedMount kRecordedMounts[] = {
    {"laptop", "/", true, false, "debian", 512},
    {"laptop", "/boot/efi", true, false, "", 512},
    {"laptop", "/run/user/1000", false, false, "", 4096},
    {"laptop", "/run/user/1000/gvfs", false, false, "", 4096},
    {"laptop", "/media/anna/USB STICK", true, true, "USB STICK", 512},
    {"laptop", "/mnt/stick", true, true, "USB STICK", 512},
    {"desktop", "/", true, false, "", 512},
    {"desktop", "/boot/efi", true, false, "", 512},
    {"desktop", "/srv/data", true, false, "data", 4096},
    {"desktop", "/run/user/1000", false, false, "", 4096},
    {"desktop", "/home/anna/remote", false, false, "", 4096},
    {"desktop", "/media/anna/backup", true, true, "backup", 4096},
    {"desktop", "/media/anna/EOS_DIGITAL", true, true, "EOS_DIGITAL", 512},
};

// Each system's three inputs sit under its own folder, rooted at `MORQUIL_SOURCE_DIR`.
SystemPaths recorded(const std::string &system)
{
    const std::string dir = std::string(MORQUIL_SOURCE_DIR) + "/tests/device/recorded_systems/" + system;
    return {dir + "/mountinfo", dir + "/sys", dir + "/dev/disk/by-label"};
}

// Adds a slash unless one already ends the path: "/" stays "/" and "/srv/data" becomes
// "/srv/data/". `back()` requires a non-empty argument.
std::string rootOf(const std::string &mountPoint)
{
    return mountPoint.back() == '/' ? mountPoint : mountPoint + "/";
}

// The mount in view at `mountPoint` of a recorded system.
MountEntry mountAt(const SystemPaths &paths, const std::string &mountPoint)
{
    // Reads the whole file and parses it with the same parser the platform uses.
    std::ifstream in(paths.mountinfo);
    std::stringstream text;
    text << in.rdbuf();
    // A default `MountEntry` is returned when no line matches.
    MountEntry found;
    // No early exit: the last matching entry wins, so the later of two mounts at one point is
    // taken.
    for (const MountEntry &m : parse_mountinfo(text.str()))
        if (m.mountPoint == mountPoint)
            found = m;
    return found;
}

TEST(RecordedSystems, DrivesAreTheBlockDeviceMountsInMountOrder)
{
    ScopedEnv noExtraDrives("MORQUIL_EXTRA_DRIVES", "");
    for (const char *system : {"laptop", "desktop"}) {
        SCOPED_TRACE(system);
        std::vector<std::string> expected;
        for (const RecordedMount &row : kRecordedMounts)
            if (row.drive && row.system == std::string(system))
                expected.push_back(rootOf(row.mountPoint));
        // The whole vector is compared, so both count and order must match.
        EXPECT_EQ(make_linux_platform(recorded(system))->driveRoots(), expected);
    }
}

TEST(RecordedSystems, RemovableLabelAndSectorSizeOfEachMount)
{
    ScopedEnv noExtraDrives("MORQUIL_EXTRA_DRIVES", "");
    for (const RecordedMount &row : kRecordedMounts) {
        SCOPED_TRACE(testing::Message() << row.system << " " << row.mountPoint);
        const SystemPaths paths = recorded(row.system);
        // A fresh platform is built for each row from that row's own system.
        std::unique_ptr<Platform> os = make_linux_platform(paths);
        EXPECT_EQ(os->isRemovable(rootOf(row.mountPoint)), row.removable);
        EXPECT_EQ(os->volumeLabel(rootOf(row.mountPoint)), row.label);
        const MountEntry m = mountAt(paths, row.mountPoint);
        // Rows without a block device expect 4096 here.
        EXPECT_EQ(logical_sector_size(paths.sys, m.major, m.minor), row.sectorSize);
    }
}

TEST(LinuxPlatform, ExtraDrivesComeFirstInTheirOrderAndCountAsRemovable)
{
    TempDir dir;
    // Lists the temporary folder, given without a trailing slash, and a path that does not exist.
    ScopedEnv extra("MORQUIL_EXTRA_DRIVES", dir.path() + "::/morquil/second/");
    // The variable is set before this call and before the first `platform()` call that follows.
    set_platform(nullptr);

    std::vector<std::string> roots = platform().driveRoots();

    // At least two, since the host's own drives may follow the extra ones.
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots[0], dir.path() + "/");
    EXPECT_EQ(roots[1], "/morquil/second/");
    EXPECT_TRUE(platform().isRemovable(roots[0]));
    EXPECT_TRUE(platform().isRemovable(roots[1]));
    EXPECT_TRUE(platform().volumeLabel(roots[0]).empty());
    // An existing folder has a non-zero id, while the missing path gets zero.
    EXPECT_NE(platform().volumeId(roots[0]), 0u);
    EXPECT_EQ(platform().volumeId("/morquil/second/"), 0u);
}

// Command files and board reads only on the volume asked for: a drive that went away between the
// link's check and the open leaves a folder of another disk at the path.
TEST(LinuxPlatform, CommandFilesAndUncachedReadsOnlyOnTheVolumeAskedFor)
{
    TempDir dir;
    std::unique_ptr<Platform> os = make_linux_platform(SystemPaths{});
    const uint64_t here = os->volumeId(dir.path() + "/");
    ASSERT_NE(here, 0u);
    // Any id other than `here` will do; no volume needs to have it.
    const uint64_t elsewhere = here + 1;
    const std::string path = dir.file("CMD0.CMD");
    const uint8_t block[512] = {0x5A, 0xF0, 0x04};

    EXPECT_EQ(os->writeCommandFile(path, block, sizeof block, elsewhere), -1);
    // A write refused for the wrong volume does not leave the file behind.
    EXPECT_FALSE(std::filesystem::exists(path)); // removed again
    ASSERT_EQ(os->writeCommandFile(path, block, sizeof block, here), 512);

    alignas(4096) uint8_t got[4096];
    EXPECT_EQ(os->readUncached(path, 0, got, sizeof got, elsewhere), -1);
    // 512 bytes come back although 4096 were asked for, because the file holds only 512.
    EXPECT_EQ(os->readUncached(path, 0, got, sizeof got, here), 512);
    // `kAnyVolume` skips the volume check.
    EXPECT_EQ(os->readUncached(path, 0, got, sizeof got, kAnyVolume), 512);
    EXPECT_TRUE(std::equal(block, block + sizeof block, got));
}

TEST(LinuxPlatform, MountinfoLinesAreParsedWithEscapes)
{
    // The octal escape \040 stands for a space, and the line "garbage" is dropped, leaving three
    // entries.
    const std::string text =
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "97 27 8:17 / /media/user/MY\\040BOARD rw,nosuid - vfat /dev/sdb1 rw\n"
        "garbage\n"
        "98 27 0:55 / /tmp/sim rw - fuse.morquil-boardsim morquil-boardsim rw\n";

    std::vector<MountEntry> mounts = parse_mountinfo(text);

    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[1].mountPoint, "/media/user/MY BOARD");
    // Major and minor come from the third field, "8:17".
    EXPECT_EQ(mounts[1].major, 8u);
    EXPECT_EQ(mounts[1].minor, 17u);
    EXPECT_EQ(mounts[2].mountPoint, "/tmp/sim");
}

} // namespace
