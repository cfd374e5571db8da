// The simulated board mounted as a FUSE 3 file system, with its control channel on stdin/stdout.
#pragma once

#include "sim_board.h"

#include <string>

// What the kernel may cache of the mounted board's files.
enum class FuseCaching {
    None,   // every read and write reaches the board, whatever the reader asked for
    Kernel, // pages and attributes stay cached, also when the board changes the file: only a
            // reader that bypasses the cache sees the board's current bytes
};

// Mounts `board` at `mountPoint`, prints "ready" (or "error TEXT") on standard output and serves
// file requests and control lines (one reply line each) in one thread, so every command is carried
// out inside its write and a read right after it sees the effect. Ends at "quit", at the end of
// standard input or on SIGINT/SIGTERM, and unmounts. Returns the process exit status.
int run_fuse_board(SimBoard &board, const std::string &mountPoint, FuseCaching caching = FuseCaching::None);
