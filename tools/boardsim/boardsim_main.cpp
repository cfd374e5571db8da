// morquil-boardsim MOUNTPOINT [--kernel-cache] [--SETTING VALUE]...: the simulated board as a drive.
#include "fuse_board_fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// A missing mount point exits with 2 after the usage text, while --help alone exits with 0; both
// print to standard error.
int main(int argc, char **argv)
{
    SimBoard board;
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: morquil-boardsim MOUNTPOINT [--kernel-cache] [--SETTING VALUE]...\n"
                     "Mounts a simulated cartridge board; reads control lines on standard input,\n"
                     "one reply line each; \"quit\" or end of input unmounts.\n"
                     "  --kernel-cache: let the kernel cache the board's files, also when they change\n"
                     "%s  quit: unmount and end\n",
                     board.help().c_str());
        return argc < 2 ? 2 : 0;
    }
    std::vector<std::string> options(argv + 2, argv + argc);
    // --kernel-cache may stand anywhere among the options. Only its first occurrence is taken out,
    // so applyOptions sees the remaining settings.
    const auto cacheFlag = std::find(options.begin(), options.end(), "--kernel-cache");
    const FuseCaching caching = cacheFlag == options.end() ? FuseCaching::None : FuseCaching::Kernel;
    if (cacheFlag != options.end())
        options.erase(cacheFlag);
    std::string error;
    if (!board.applyOptions(options, error)) {
        std::printf("error %s\n", error.c_str());
        return 2;
    }
    // Option errors go to standard output as an "error" line; otherwise the exit code is whatever
    // run_fuse_board returns.
    return run_fuse_board(board, argv[1], caching);
}
