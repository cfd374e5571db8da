// A NOR flash chip with the JEDEC command set (AMD style): unlock cycles 0xAA / 0x55, then
// program (0xA0), erase (0x80 ... 0x10 chip, 0x30 sector), reset (0xF0), optionally a CFI query
// (0x98) and a bank select (0xB0, the 128 KiB GBA save chips). Programming can only clear bits;
// an erase takes time, during which reads return status bits (DQ6 toggling) instead of the array.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

using SimClock = std::function<std::chrono::steady_clock::time_point()>;
SimClock real_clock();

class FlashChip {
public:
    struct UnlockAddresses {
        uint32_t first;  // cycles 1, 3 and 6 (0xAA, command, 0xAA / command)
        uint32_t second; // cycles 2 and 5 (0x55)
    };
    struct Config {
        uint32_t size = 0;                    // bytes, a power of two
        uint32_t commandMask = 0xFFF;         // address bits the command decoder looks at
        std::vector<UnlockAddresses> unlocks; // accepted address pairs
        std::vector<uint32_t> cfiAddresses;   // where 0x98 enters the CFI query; empty: no CFI
        bool bankSelect = false;              // 64 KiB banks chosen by 0xB0 then a write at 0
        uint32_t sectorSize = 0x10000;
        std::chrono::milliseconds chipEraseTime{500};
        std::chrono::milliseconds sectorEraseTime{20};
    };

    FlashChip(Config config, SimClock clock = real_clock());

    // One bus cycle at the chip's address pins (for bank-select chips the 16-bit address; the
    // selected bank is added inside).
    uint8_t read(uint32_t address);
    void write(uint32_t address, uint8_t value);

    bool busy();
    // Back to reading the array: what a power cycle does (an erase in progress runs on).
    void resetCommandState();
    void setChipEraseTime(std::chrono::milliseconds time) { config_.chipEraseTime = time; }
    std::vector<uint8_t> &array() { return array_; }
    uint32_t size() const { return config_.size; }

private:
    enum class State { Read, Unlocked1, Unlocked2, Program, EraseSetup, EraseUnlocked1, EraseUnlocked2, Cfi, Bank };

    uint32_t arrayAddress(uint32_t address) const;
    uint8_t cfiByte(uint32_t address) const;
    void startErase(uint32_t begin, uint32_t end, std::chrono::milliseconds time);
    void finishEraseIfDue();

    Config config_;
    SimClock clock_;
    std::vector<uint8_t> array_;
    State state_ = State::Read;
    size_t pair_ = 0; // the unlock pair that the first cycle used
    const UnlockAddresses &pair() const { return config_.unlocks[pair_]; }
    uint32_t bank_ = 0;
    bool erasing_ = false;
    uint32_t eraseBegin_ = 0, eraseEnd_ = 0;
    std::chrono::steady_clock::time_point eraseDone_;
    bool toggle_ = false;
};
