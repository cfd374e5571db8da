#include "platform.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// One mount of a recorded system (tests/device/recorded_systems, whose README tells why).
struct RecordedMount {
    const char *system;
    const char *mountPoint;
    bool drive; // a block device: detection tries it
    bool removable;
    const char *label;
    uint32_t sectorSize;
};

const RecordedMount kRecordedMounts[] = {
    {"laptop", "/", true, false, "debian", 512},
    {"laptop", "/boot/efi", true, false, "", 512},
    {"laptop", "/run/user/1000", false, false, "", 512},
    {"laptop", "/run/user/1000/gvfs", false, false, "", 512},
    {"laptop", "/media/anna/USB STICK", true, true, "USB STICK", 512},
    {"laptop", "/mnt/stick", true, true, "USB STICK", 512},
    {"desktop", "/", true, false, "", 512},
    {"desktop", "/boot/efi", true, false, "", 512},
    {"desktop", "/srv/data", true, false, "data", 4096},
    {"desktop", "/run/user/1000", false, false, "", 512},
    {"desktop", "/home/anna/remote", false, false, "", 512},
    {"desktop", "/media/anna/backup", true, true, "backup", 4096},
    {"desktop", "/media/anna/EOS_DIGITAL", true, true, "EOS_DIGITAL", 512},
};

SystemPaths recorded(const std::string &system)
{
    const std::string dir = std::string(MORQUIL_SOURCE_DIR) + "/tests/device/recorded_systems/" + system;
    return {dir + "/mountinfo", dir + "/sys", dir + "/dev/disk/by-label"};
}

std::string rootOf(const std::string &mountPoint)
{
    return mountPoint.back() == '/' ? mountPoint : mountPoint + "/";
}

// The mount in view at `mountPoint` of a recorded system.
MountEntry mountAt(const SystemPaths &paths, const std::string &mountPoint)
{
    std::ifstream in(paths.mountinfo);
    std::stringstream text;
    text << in.rdbuf();
    MountEntry found;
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
        EXPECT_EQ(make_linux_platform(recorded(system))->driveRoots(), expected);
    }
}

TEST(RecordedSystems, RemovableLabelAndSectorSizeOfEachMount)
{
    ScopedEnv noExtraDrives("MORQUIL_EXTRA_DRIVES", "");
    for (const RecordedMount &row : kRecordedMounts) {
        SCOPED_TRACE(testing::Message() << row.system << " " << row.mountPoint);
        const SystemPaths paths = recorded(row.system);
        std::unique_ptr<Platform> os = make_linux_platform(paths);
        EXPECT_EQ(os->isRemovable(rootOf(row.mountPoint)), row.removable);
        EXPECT_EQ(os->volumeLabel(rootOf(row.mountPoint)), row.label);
        const MountEntry m = mountAt(paths, row.mountPoint);
        EXPECT_EQ(logical_sector_size(paths.sys, m.major, m.minor), row.sectorSize);
    }
}

TEST(LinuxPlatform, ExtraDrivesComeFirstInTheirOrderAndCountAsRemovable)
{
    TempDir dir;
    ScopedEnv extra("MORQUIL_EXTRA_DRIVES", dir.path() + "::/morquil/second/");
    set_platform(nullptr);

    std::vector<std::string> roots = platform().driveRoots();

    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots[0], dir.path() + "/");
    EXPECT_EQ(roots[1], "/morquil/second/");
    EXPECT_TRUE(platform().isRemovable(roots[0]));
    EXPECT_TRUE(platform().isRemovable(roots[1]));
    EXPECT_TRUE(platform().volumeLabel(roots[0]).empty());
    EXPECT_NE(platform().volumeId(roots[0]), 0u);
    EXPECT_EQ(platform().volumeId("/morquil/second/"), 0u);
}

TEST(LinuxPlatform, MountinfoLinesAreParsedWithEscapes)
{
    const std::string text =
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "97 27 8:17 / /media/user/MY\\040BOARD rw,nosuid - vfat /dev/sdb1 rw\n"
        "garbage\n"
        "98 27 0:55 / /tmp/sim rw - fuse.morquil-boardsim morquil-boardsim rw\n";

    std::vector<MountEntry> mounts = parse_mountinfo(text);

    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[1].mountPoint, "/media/user/MY BOARD");
    EXPECT_EQ(mounts[1].major, 8u);
    EXPECT_EQ(mounts[1].minor, 17u);
    EXPECT_EQ(mounts[2].mountPoint, "/tmp/sim");
}

} // namespace
