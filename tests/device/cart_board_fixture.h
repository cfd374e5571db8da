// A simulated board with its cartridge slot, reached in-process as the accepted drive, for the
// tests of the GB and GBA command sets.
#pragma once

#include "board_detection.h"
#include "board_model.h"
#include "cart_ops.h"
#include "cartridge_slot.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class CartBoardFixture : public ::testing::Test, private Platform {
protected:
    static constexpr const char *kRoot = "/in-process-board/";

    void SetUp() override
    {
        set_platform(this);
        deviceInfo = DeviceInfo{};
        deviceInfo.rootPath = kRoot;
        deviceInfo.rootVolume = kVolume;
        cartOps = CartOps{};
    }
    void TearDown() override
    {
        set_platform(nullptr);
        deviceInfo = DeviceInfo{};
        cartOps = CartOps{};
    }

    // The board unplugged: every send and read fails from now on.
    void unplug() { present_ = false; }
    // Lets `count` more status-file reads succeed, then fails the rest; -1: no limit.
    void failStatusReadsAfter(int count) { statusReadsLeft_ = count; }

    // The command files written since `from`, one entry per file with its blocks.
    std::vector<std::vector<std::vector<uint8_t>>> files(size_t from = 0) const { return {files_.begin() + long(from), files_.end()}; }
    size_t fileCount() const { return files_.size(); }

    BoardModel board;
    CartridgeSlot slot{board};

private:
    static constexpr uint64_t kVolume = 0xB0A2D;

    std::string nameOf(const std::string &path) const { return path.substr(std::strlen(kRoot)); }

    std::vector<std::string> driveRoots() override { return {kRoot}; }
    bool isRemovable(const std::string &) override { return true; }
    std::string volumeLabel(const std::string &) override { return "BOARD"; }
    uint64_t volumeId(const std::string &) override { return present_ ? kVolume : 0; }
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length) override
    {
        const std::string name = nameOf(path);
        if (!present_ || !board.hasFile(name))
            return -1;
        if (name == BoardModel::kStatusFile && statusReadsLeft_ >= 0) {
            if (statusReadsLeft_ == 0)
                return -1;
            --statusReadsLeft_;
        }
        return int64_t(board.readFile(name, offset, buffer, length));
    }
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length) override
    {
        std::vector<std::vector<uint8_t>> blocks;
        for (size_t at = 0; at < length; at += BoardModel::kBlockSize)
            blocks.emplace_back(data + at, data + at + BoardModel::kBlockSize);
        files_.push_back(blocks);
        return board.writeCommandFile(nameOf(path), data, length) ? int64_t(length) : -1;
    }

    bool present_ = true;
    int statusReadsLeft_ = -1;
    std::vector<std::vector<std::vector<uint8_t>>> files_;
};

inline uint32_t le_field(const std::vector<uint8_t> &block, size_t offset, unsigned bytes)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value |= uint32_t(block[offset + i]) << (8 * i);
    return value;
}
