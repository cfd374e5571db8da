// The board served in-process: drives that live in the test (InProcessDrives, a Platform) and the
// InProcessBoard fixture that puts a simulated board on one of them.
#pragma once

#include "platform.h"
#include "sim_board.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

// One drive of InProcessDrives. Without a board it holds no files.
struct SimDrive {
    std::string root; // ends in '/'
    BoardModel *board = nullptr;
    bool removable = true;
    std::string label;
    bool failWrites = false; // command files can't be created
    int writesLeft = -1;     // command files still created before failWrites sets in; -1: no limit
    int refuseNext = 0;      // command files refused before writes go through again
    uint64_t volume = 0;
};

// A Platform whose drives are served from board models, recording what the link asked of them.
class InProcessDrives : public Platform {
public:
    // Drives are listed in the order added.
    SimDrive &addDrive(const std::string &root, BoardModel *board, bool removable = true,
                       const std::string &label = {});
    void removeDrive(const std::string &root);
    // nullptr when no drive has that root.
    SimDrive *drive(const std::string &root);

    struct Read {
        std::string path;
        uint64_t offset;
        const uint8_t *buffer;
        size_t length;
    };
    std::vector<Read> reads;          // every uncached read, in order
    std::vector<std::string> writes;  // path of every command file write, in order

    std::vector<std::string> driveRoots() override;
    bool isRemovable(const std::string &root) override;
    std::string volumeLabel(const std::string &root) override;
    uint64_t volumeId(const std::string &root) override;
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override;
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length, uint64_t volume) override;

private:
    // The drive holding `path` and the file name within it; nullptr when none.
    SimDrive *driveOf(const std::string &path, std::string *name);

    std::list<SimDrive> drives_;
    uint64_t nextVolume_ = 1;
};

// A simulated board on the removable drive kRoot, installed as the platform and the HID backend
// (its HID face absent until sim().hid().setPresent(true)) for the fixture's lifetime. The board
// link starts as at program start and is put back so at the end.
class InProcessBoard {
public:
    static constexpr const char *kRoot = "/morquil-sim/board/";

    InProcessBoard();
    ~InProcessBoard();
    InProcessBoard(const InProcessBoard &) = delete;
    InProcessBoard &operator=(const InProcessBoard &) = delete;

    SimBoard &sim() { return sim_; }
    BoardModel &model() { return sim_.model(); }
    FakeHidBoard &hid() { return sim_.hid(); }
    InProcessDrives &drives() { return drives_; }

private:
    SimBoard sim_;
    InProcessDrives drives_;
};

// Sends a command and reads the status file: success when both give 0 and nothing reached any
// drive of `drives`.
testing::AssertionResult link_reaches_no_drive(InProcessDrives &drives);
