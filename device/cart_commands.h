// Command bytes of the GB and GBA command sets and the block building they share; the board
// simulator answers the same bytes.
#pragma once

#include "board_detection.h"
#include "msc_transport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

// Byte 1 of a block: the command class (kSysCommandClass 0xF0 beside detection's commands).
constexpr uint8_t kGbCommandClass = 0x02;
constexpr uint8_t kGbaCommandClass = 0x03;

// Byte 2 of a block.
constexpr uint8_t SYS_MODE_GB = 0x02;
constexpr uint8_t SYS_MODE_GBA = 0x03;

constexpr uint8_t GB_CMD_INIT = 0x01;
constexpr uint8_t GB_CMD_RAM_WRITE = 0x0C;
constexpr uint8_t GB_CMD_WRITE_LIST = 0x0D;
constexpr uint8_t GB_CMD_ROM_WRITE = 0x0E;
constexpr uint8_t GB_CMD_ROM_WRITE_ALT = 0x0F;

constexpr uint8_t GBA_CMD_INIT = 0x01;
constexpr uint8_t GBA_CMD_ROM_READ_SETUP = 0x06;
constexpr uint8_t GBA_CMD_FLASH_ERASE = 0x07;
constexpr uint8_t GBA_CMD_FLASH64K_READ = 0x08;
constexpr uint8_t GBA_CMD_FLASH128K_READ = 0x09;
constexpr uint8_t GBA_CMD_FLASH64K_WRITE = 0x0A;
constexpr uint8_t GBA_CMD_FLASH128K_WRITE = 0x0B;
constexpr uint8_t GBA_CMD_EEPROM512_READ = 0x0C;
constexpr uint8_t GBA_CMD_EEPROM8K_READ = 0x0D;
constexpr uint8_t GBA_CMD_EEPROM512_WRITE = 0x0E;
constexpr uint8_t GBA_CMD_EEPROM8K_WRITE = 0x0F;
constexpr uint8_t GBA_CMD_SRAM_WRITE = 0x10;
constexpr uint8_t GBA_CMD_SRAM_READ = 0x11;

// Data of the GB write commands: at most this many bytes per block, from byte 7, after the 16-bit
// address (bytes 3-4) and length (bytes 5-6); of these, the first 8 of a ROM-write block travel
// enciphered.
constexpr uint32_t GB_BLOCK_DATA = 480;
constexpr unsigned GB_DATA_OFFSET = 7;
constexpr unsigned GB_ENCIPHERED_BYTES = 8;
// GBA save writes: at most 256 data bytes per block, from byte 12; address from byte 4, length at 8.
constexpr uint32_t GBA_BLOCK_DATA = 256;
constexpr unsigned GBA_DATA_OFFSET = 12;
// GBA save reads travel in requests of at most this many bytes.
constexpr uint32_t GBA_SAVE_REQUEST = 4096;

namespace cart_blocks {

// Multi-byte fields of a command block are little-endian; `bytes` of them are written.
inline void put_le(uint8_t *field, uint32_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        field[i] = uint8_t(value >> (8 * i));
}

// A zero-length call still writes an empty command file and uses up a command-file number.
inline int32_t send_empty()
{
    uint8_t none = 0;
    return send_command(&none, 0);
}

// Blocks that `length` data bytes take, `perBlock` to a block.
inline uint64_t chunk_blocks(uint32_t length, uint32_t perBlock)
{
    return length / perBlock + (length % perBlock != 0);
}

// Cuts `length` data bytes into chunks of `perBlock` counted from the start, one zeroed block per
// chunk, and sends all blocks as one command file. `fill(block, offset, n)` writes block's fields
// for the chunk of n bytes at data offset `offset`. Length 0 sends an empty file; a file too long
// for a byte count (no caller comes near that) is not sent.
template <typename Fill>
int32_t send_in_chunks(uint32_t length, uint32_t perBlock, Fill fill)
{
    if (length == 0)
        return send_empty();
    const uint64_t blocks = chunk_blocks(length, perBlock);
    if (blocks * kCommandBlockSize > uint64_t(INT32_MAX))
        return 0;
    std::vector<uint8_t> file(size_t(blocks) * kCommandBlockSize, 0);
    for (uint32_t k = 0; k < blocks; ++k) {
        const uint32_t offset = k * perBlock;
        fill(file.data() + size_t(k) * kCommandBlockSize, offset, std::min(perBlock, length - offset));
    }
    return send_command(file.data(), uint32_t(file.size()));
}

// send_in_chunks for the data writers, whose result is the data bytes that reached the board: all
// `length` when the one command file was sent (sends count only whole files), else none.
template <typename Fill>
int32_t send_data_in_chunks(uint32_t length, uint32_t perBlock, Fill fill)
{
    return send_in_chunks(length, perBlock, fill) > 0 ? int32_t(length) : 0;
}

// One block with only the class and command bytes set, as its own command file.
inline int32_t send_bare(uint8_t commandClass, uint8_t command)
{
    uint8_t block[kCommandBlockSize] = {};
    block[1] = commandClass;
    block[2] = command;
    return send_command(block, kCommandBlockSize);
}

// A mode init's result: its class INIT's send, but 0 when the mode switch before it was not sent,
// for then the board still runs in the mode that it was in.
inline int32_t mode_init_result(int32_t modeSent, int32_t initSent)
{
    return modeSent > 0 ? initSent : 0;
}

} // namespace cart_blocks
