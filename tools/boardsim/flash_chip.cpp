#include "flash_chip.h"

#include <algorithm>

SimClock real_clock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

FlashChip::FlashChip(Config config, SimClock clock)
    : config_(std::move(config)), clock_(std::move(clock)), array_(config_.size, 0xFF)
{
}

uint32_t FlashChip::arrayAddress(uint32_t address) const
{
    if (config_.bankSelect)
        address = (bank_ << 16) | (address & 0xFFFF);
    return address & (config_.size - 1);
}

// The query table of an x8/x16 chip read in byte mode: word w of the table at byte address 2w,
// its high byte (always 0 here) at 2w + 1.
uint8_t FlashChip::cfiByte(uint32_t address) const
{
    if (address & 1)
        return 0;
    const uint32_t word = (address & 0xFF) >> 1;
    int sizeCode = 0;
    while ((1u << sizeCode) < config_.size)
        ++sizeCode;
    const uint32_t blocks = config_.size / config_.sectorSize - 1;
    const uint32_t blockUnits = config_.sectorSize / 256;
    switch (word) {
    case 0x10: return 'Q';
    case 0x11: return 'R';
    case 0x12: return 'Y';
    case 0x13: return 0x02; // AMD/Fujitsu standard command set
    case 0x15: return 0x40; // its extended table at word 0x40
    case 0x1B: return 0x27; // Vcc 2.7 V to 3.6 V
    case 0x1C: return 0x36;
    case 0x1F: return 0x04; // typical byte program 16 us
    case 0x21: return 0x0A; // typical sector erase 1 s
    case 0x23: return 0x05;
    case 0x25: return 0x04;
    case 0x27: return uint8_t(sizeCode);
    case 0x28: return 0x02; // x8/x16 interface
    case 0x2C: return 0x01; // one erase block region
    case 0x2D: return uint8_t(blocks);
    case 0x2E: return uint8_t(blocks >> 8);
    case 0x2F: return uint8_t(blockUnits);
    case 0x30: return uint8_t(blockUnits >> 8);
    case 0x40: return 'P';
    case 0x41: return 'R';
    case 0x42: return 'I';
    case 0x43: return '1';
    case 0x44: return '0';
    default: return 0;
    }
}

void FlashChip::finishEraseIfDue()
{
    if (erasing_ && clock_() >= eraseDone_) {
        std::fill(array_.begin() + eraseBegin_, array_.begin() + eraseEnd_, 0xFF);
        erasing_ = false;
        state_ = State::Read;
    }
}

bool FlashChip::busy()
{
    finishEraseIfDue();
    return erasing_;
}

void FlashChip::startErase(uint32_t begin, uint32_t end, std::chrono::milliseconds time)
{
    erasing_ = true;
    eraseBegin_ = begin;
    eraseEnd_ = end;
    eraseDone_ = clock_() + time;
    finishEraseIfDue();
}

uint8_t FlashChip::read(uint32_t address)
{
    if (busy()) {
        // DQ7 reads 0 (the complement of erased data) and DQ6 toggles on every read; DQ3 says the
        // erase has begun. Never 0xFF.
        toggle_ = !toggle_;
        return toggle_ ? 0x48 : 0x08;
    }
    if (state_ == State::Cfi)
        return cfiByte(address);
    return array_[arrayAddress(address)];
}

void FlashChip::write(uint32_t address, uint8_t value)
{
    if (busy())
        return; // an erase cannot be interrupted
    const uint32_t command = address & config_.commandMask;
    auto isFirst = [&](const UnlockAddresses &candidate) { return candidate.first == command; };
    const State state = state_;
    state_ = State::Read; // anything unexpected drops back to reading the array

    if (state == State::Program) {
        array_[arrayAddress(address)] &= value;
        return;
    }
    if (value == 0xF0)
        return;
    switch (state) {
    case State::Cfi:
        state_ = State::Cfi; // only a reset leaves the query
        return;
    case State::Read:
        if (value == 0xAA) {
            auto it = std::find_if(config_.unlocks.begin(), config_.unlocks.end(), isFirst);
            if (it != config_.unlocks.end()) {
                pair_ = size_t(it - config_.unlocks.begin());
                state_ = State::Unlocked1;
            }
        } else if (value == 0x98
                   && std::find(config_.cfiAddresses.begin(), config_.cfiAddresses.end(), command)
                          != config_.cfiAddresses.end()) {
            state_ = State::Cfi;
        }
        return;
    case State::Unlocked1:
        if (value == 0x55 && command == pair().second)
            state_ = State::Unlocked2;
        return;
    case State::Unlocked2:
        if (command != pair().first)
            return;
        if (value == 0xA0)
            state_ = State::Program;
        else if (value == 0x80)
            state_ = State::EraseSetup;
        else if (value == 0xB0 && config_.bankSelect)
            state_ = State::Bank;
        return;
    case State::Program: // taken above
        return;
    case State::EraseSetup:
        if (value == 0xAA && command == pair().first)
            state_ = State::EraseUnlocked1;
        return;
    case State::EraseUnlocked1:
        if (value == 0x55 && command == pair().second)
            state_ = State::EraseUnlocked2;
        return;
    case State::EraseUnlocked2:
        if (value == 0x10 && command == pair().first) {
            startErase(0, config_.size, config_.chipEraseTime);
        } else if (value == 0x30) {
            const uint32_t begin = arrayAddress(address) & ~(config_.sectorSize - 1);
            startErase(begin, begin + config_.sectorSize, config_.sectorEraseTime);
        }
        return;
    case State::Bank:
        if ((address & 0xFFFF) == 0)
            bank_ = value & ((config_.size >> 16) - 1);
        return;
    }
}

void FlashChip::resetCommandState()
{
    if (!busy())
        state_ = State::Read;
}
