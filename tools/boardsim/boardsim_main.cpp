// morquil-boardsim MOUNTPOINT [--SETTING VALUE]...: the simulated board as a drive.
#include "fuse_board_fs.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    SimBoard board;
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: morquil-boardsim MOUNTPOINT [--SETTING VALUE]...\n"
                     "Mounts a simulated cartridge board; reads control lines on standard input,\n"
                     "one reply line each; \"quit\" or end of input unmounts.\n%s  quit: unmount and end\n",
                     board.help().c_str());
        return argc < 2 ? 2 : 0;
    }
    std::string error;
    if (!board.applyOptions(std::vector<std::string>(argv + 2, argv + argc), error)) {
        std::printf("error %s\n", error.c_str());
        return 2;
    }
    return run_fuse_board(board, argv[1]);
}
