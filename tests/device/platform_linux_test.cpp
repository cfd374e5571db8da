#include "platform.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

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
