// The simulated board mounted as a FUSE 3 file system, with its control channel on stdin/stdout.
#pragma once

#include "sim_board.h"

#include <string>

// Mounts `board` at `mountPoint`, prints "ready" (or "error TEXT") on standard output and serves
// file requests and control lines (one reply line each) in one thread, so every command is carried
// out inside its write and a read right after it sees the effect. Ends at "quit", at the end of
// standard input or on SIGINT/SIGTERM, and unmounts. Returns the process exit status.
int run_fuse_board(SimBoard &board, const std::string &mountPoint);
