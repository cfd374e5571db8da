// The simulated board as a real drive: morquil-boardsim mounted through FUSE on a temporary folder.
#pragma once

#include "temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class FuseBoard {
public:
    // Starts the simulator with extra options ("--SETTING VALUE", "--kernel-cache") and waits until
    // it is mounted.
    explicit FuseBoard(const std::vector<std::string> &options = {});
    // Ends the simulator and makes sure the mount is gone.
    ~FuseBoard();
    FuseBoard(const FuseBoard &) = delete;
    FuseBoard &operator=(const FuseBoard &) = delete;

    bool mounted() const { return failure_.empty(); }
    // Why it did not mount.
    const std::string &failure() const { return failure_; }
    // The mount point, ending in '/'.
    std::string root() const { return mountPoint_ + "/"; }
    // Sends one control line and returns the simulator's reply line ("" when none came).
    std::string control(const std::string &line);
    // The simulator's count of what crossed its link ("traffic"), by name: "status-bytes", ...;
    // empty when it did not answer.
    std::map<std::string, uint64_t> traffic();
    // Detaches the mount lazily, as a desktop does with a board that was pulled: the mount folder
    // is a bare folder again at once, and the simulator ends once nothing holds its mount.
    void detach();

private:
    std::string readLine(int timeoutMs);
    bool stillMounted() const;
    void stop();

    TempDir dir_;
    std::string mountPoint_;
    std::string failure_;
    pid_t pid_ = -1;
    int channel_ = -1; // the simulator's standard input and output
    std::string pending_;
};

// For a board that did not mount: fails the test in CI (CI=true), skips it elsewhere. The caller
// returns right after.
void report_unusable_fuse(const FuseBoard &board);

// Mounts a FuseBoard before each test and makes it the only extra drive (MORQUIL_EXTRA_DRIVES),
// with the Linux platform and the hidapi backend in place and the board link as at program start.
// When FUSE can't mount, the test fails in CI (CI=true) and is skipped elsewhere.
class FuseBoardTest : public ::testing::Test {
protected:
    // Extra options for the simulator, as FuseBoard takes them.
    virtual std::vector<std::string> simOptions() const { return {}; }
    void SetUp() override;
    void TearDown() override;

    FuseBoard &board() { return *board_; }

private:
    std::unique_ptr<FuseBoard> board_;
    std::unique_ptr<ScopedEnv> extraDrives_;
};
