// A simulated board with its cartridge slot, reached in-process as the accepted drive, for the
// tests of the GB and GBA command sets.
#pragma once

#include "board_detection.h"
#include "board_model.h"
#include "cart_ops.h"
#include "cartridge_slot.h"
#include "in_process_board.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The drive is link's in-process one; this fixture sits in front of it to keep each command file's
// blocks together and to make status-file reads fail on demand.
class CartBoardFixture : public ::testing::Test, private Platform {
protected:
    static constexpr const char *kRoot = "/in-process-board/";

    void SetUp() override
    {
        drives_.addDrive(kRoot, &board);
        set_platform(this);
        deviceInfo = DeviceInfo{};
        deviceInfo.rootPath = kRoot;
        deviceInfo.rootVolume = drives_.volumeId(kRoot);
        cartOps = CartOps{};
    }
    void TearDown() override
    {
        set_platform(nullptr);
        deviceInfo = DeviceInfo{};
        cartOps = CartOps{};
    }

    // The board unplugged: every send and read fails from now on.
    void unplug() { drives_.removeDrive(kRoot); }
    // Lets `count` more status-file reads succeed, then fails the rest; -1: no limit.
    void failStatusReadsAfter(int count) { statusReadsLeft_ = count; }
    // The next `count` command files can't be created; the ones after them go through again.
    void refuseNextCommandFiles(int count) { refusedFilesLeft_ = count; }

    // The command files written since the `from`-th, one entry per file with its blocks.
    std::vector<std::vector<std::vector<uint8_t>>> files(size_t from = 0) const
    {
        return {files_.begin() + long(from), files_.end()};
    }
    size_t fileCount() const { return files_.size(); }

    BoardModel board;
    CartridgeSlot slot{board};

private:
    std::vector<std::string> driveRoots() override { return drives_.driveRoots(); }
    bool isRemovable(const std::string &root) override { return drives_.isRemovable(root); }
    std::string volumeLabel(const std::string &root) override { return drives_.volumeLabel(root); }
    uint64_t volumeId(const std::string &root) override { return drives_.volumeId(root); }
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override
    {
        if (path == std::string(kRoot) + BoardModel::kStatusFile && statusReadsLeft_ >= 0) {
            if (statusReadsLeft_ == 0)
                return -1;
            --statusReadsLeft_;
        }
        return drives_.readUncached(path, offset, buffer, length, volume);
    }
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length, uint64_t volume) override
    {
        if (refusedFilesLeft_ > 0) {
            --refusedFilesLeft_;
            return -1;
        }
        std::vector<std::vector<uint8_t>> blocks;
        for (size_t at = 0; at < length; at += BoardModel::kBlockSize)
            blocks.emplace_back(data + at, data + at + BoardModel::kBlockSize);
        files_.push_back(blocks);
        return drives_.writeCommandFile(path, data, length, volume);
    }

    InProcessDrives drives_;
    int statusReadsLeft_ = -1;
    int refusedFilesLeft_ = 0;
    std::vector<std::vector<std::vector<uint8_t>>> files_;
};

inline uint32_t le_field(const std::vector<uint8_t> &block, size_t offset, unsigned bytes)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value |= uint32_t(block[offset + i]) << (8 * i);
    return value;
}

// A block that carries only its class and command: every other byte before the CRC is 0.
inline testing::AssertionResult bare_block(const std::vector<uint8_t> &block, uint8_t commandClass, uint8_t command)
{
    if (block[1] != commandClass || block[2] != command)
        return testing::AssertionFailure() << "command " << int(block[1]) << "/" << int(block[2]);
    for (size_t i = 3; i < 510; ++i)
        if (block[i] != 0)
            return testing::AssertionFailure() << "byte " << i << " is " << int(block[i]);
    return testing::AssertionSuccess();
}
