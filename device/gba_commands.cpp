#include "board_detection.h"
#include "cart_commands.h"
#include "cart_ops.h"
#include "msc_transport.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace cart_blocks;

namespace {

constexpr int32_t kDirectReadVersion = 310;
constexpr uint32_t kEepromUnit = 512;

struct LabelVersion {
    const char *prefix;
    bool plv; // the number stands for 310 from 320 on, else for 309
};

constexpr LabelVersion kLabelVersions[] = {
    {"QRD_PCB02_FW", false},
    {"QRD_F072_FW", false},
    {"QRD_L072_FW", false},
    {"QRD_F070_FW", false},
    {"PLV_PCB02_FW", true},
};

uint8_t *start_block(uint8_t *block, uint8_t command)
{
    std::memset(block, 0, kCommandBlockSize);
    block[1] = kGbaCommandClass;
    block[2] = command;
    return block;
}

// SRAM and flash-save reads: requests of at most 4096 bytes, each answered in the status file
// before the next goes out. Returns the bytes delivered from the start: a request that could not
// be sent or whose reply came short ends the read, so a board that stopped answering never passes
// stale status-file bytes off as save data.
int32_t read_save_in_requests(uint8_t command, int32_t address, uint8_t *buffer, uint32_t length)
{
    if (length > uint32_t(INT32_MAX))
        return 0;
    uint32_t done = 0;
    while (done < length) {
        const uint32_t n = std::min(GBA_SAVE_REQUEST, length - done);
        uint8_t block[kCommandBlockSize];
        start_block(block, command);
        put_le(block + 4, uint32_t(address) + done, 3);
        put_le(block + 8, n, 2);
        if (send_command(block, kCommandBlockSize) != int32_t(kCommandBlockSize))
            break;
        if (read_status_file(0, buffer + done, n) != int32_t(n))
            break;
        done += n;
    }
    return int32_t(done);
}

// SRAM and flash-save writes: 256-byte blocks, all in one command file.
int32_t write_save_in_blocks(uint8_t command, unsigned addressBytes, int32_t address, const uint8_t *data,
                             uint32_t length)
{
    return send_data_in_chunks(length, GBA_BLOCK_DATA, [&](uint8_t *block, uint32_t offset, uint32_t n) {
        start_block(block, command);
        put_le(block + 4, uint32_t(address) + offset, addressBytes);
        put_le(block + 8, n, 2);
        std::memcpy(block + GBA_DATA_OFFSET, data + offset, n);
    });
}

// One request, answered in the status file. A request that could not be sent reads nothing: the
// status file would still hold the reply to an earlier one.
int32_t read_eeprom(uint8_t command, int32_t address, uint8_t *buffer, uint32_t length)
{
    uint8_t block[kCommandBlockSize];
    start_block(block, command);
    put_le(block + 4, uint32_t(address), 2);
    put_le(block + 8, length, 2);
    if (send_command(block, kCommandBlockSize) != int32_t(kCommandBlockSize))
        return 0;
    return read_status_file(0, buffer, length);
}

// One 256-byte EEPROM block as its own command file.
int32_t write_eeprom_block(uint8_t command, unsigned addressBytes, uint32_t address, const uint8_t *data)
{
    uint8_t block[kCommandBlockSize];
    start_block(block, command);
    put_le(block + 4, address, addressBytes);
    std::memcpy(block + GBA_DATA_OFFSET, data, GBA_BLOCK_DATA);
    return send_command(block, kCommandBlockSize);
}

// A 512-byte unit as two command files of one block each, the second sent also when the first
// failed. Returns how many of the unit's first `dataBytes` bytes (the caller's data in it) reached
// the board.
uint32_t write_eeprom_unit(uint8_t command, unsigned addressBytes, uint32_t address, const uint8_t *unit,
                           uint32_t dataBytes)
{
    uint32_t reached = 0;
    for (uint32_t half = 0; half < kEepromUnit; half += GBA_BLOCK_DATA)
        if (write_eeprom_block(command, addressBytes, address + half, unit + half) == int32_t(kCommandBlockSize))
            reached += std::min(GBA_BLOCK_DATA, dataBytes - std::min(dataBytes, half));
    return reached;
}

} // namespace

int32_t gba_version_from_label(const char *label)
{
    for (const LabelVersion &row : kLabelVersions) {
        const size_t prefixLength = std::strlen(row.prefix);
        if (std::strncmp(label, row.prefix, prefixLength) != 0)
            continue;
        const char *digits = label + prefixLength;
        const int32_t number = decimal_text_value(reinterpret_cast<const uint8_t *>(digits), std::strlen(digits));
        if (row.plv)
            return number >= 320 ? 310 : 309;
        return number;
    }
    return 0;
}

int32_t gba_mode_init()
{
    const int32_t modeSent = send_bare(kSysCommandClass, SYS_MODE_GBA);
    const int32_t version = gba_version_from_label(deviceInfo.boardLabel.c_str());
    cartOps.gbaRomRead = version < kDirectReadVersion ? gba_read_by_command : read_dump_at_address;
    cartOps.gbaSaveRead = gba_sram_read;
    cartOps.gbaSaveWrite = gba_sram_write;
    return mode_init_result(modeSent, send_bare(kGbaCommandClass, GBA_CMD_INIT));
}

int32_t gba_select_save_handlers(int32_t set)
{
    struct SavePair {
        CartReadFn read;
        CartWriteFn write;
    };
    static constexpr SavePair kPairs[] = {
        {gba_sram_read, gba_sram_write},           // SAVE_SRAM
        {gba_flash64k_read, gba_flash64k_write},   // SAVE_FLASH_64K
        {gba_flash128k_read, gba_flash128k_write}, // SAVE_FLASH_128K
        {gba_eeprom512_read, gba_eeprom512_write}, // SAVE_EEPROM_512
        {gba_eeprom8k_read, gba_eeprom8k_write},   // SAVE_EEPROM_8K
    };
    if (set >= SAVE_SRAM && set <= SAVE_EEPROM_8K) {
        cartOps.gbaSaveRead = kPairs[set].read;
        cartOps.gbaSaveWrite = kPairs[set].write;
    }
    return 0;
}

int32_t gba_flash_erase()
{
    return send_bare(kGbaCommandClass, GBA_CMD_FLASH_ERASE);
}

int32_t gba_read_by_command(int32_t address, uint8_t *buffer, uint32_t length)
{
    uint8_t block[kCommandBlockSize];
    start_block(block, GBA_CMD_ROM_READ_SETUP);
    put_le(block + 4, uint32_t(address), 4);
    // Without the set-up, "DUMP.ROM" still holds the bytes of the previous address.
    if (send_command(block, kCommandBlockSize) != int32_t(kCommandBlockSize))
        return 0;
    return read_dump_file(0, buffer, length);
}

int32_t gba_sram_read(int32_t address, uint8_t *buffer, uint32_t length)
{
    return read_save_in_requests(GBA_CMD_SRAM_READ, address, buffer, length);
}

int32_t gba_sram_write(int32_t address, uint8_t *data, uint32_t length)
{
    return write_save_in_blocks(GBA_CMD_SRAM_WRITE, 2, address, data, length);
}

int32_t gba_flash64k_read(int32_t address, uint8_t *buffer, uint32_t length)
{
    return read_save_in_requests(GBA_CMD_FLASH64K_READ, address, buffer, length);
}

int32_t gba_flash64k_write(int32_t address, uint8_t *data, uint32_t length)
{
    return write_save_in_blocks(GBA_CMD_FLASH64K_WRITE, 2, address, data, length);
}

int32_t gba_flash128k_read(int32_t address, uint8_t *buffer, uint32_t length)
{
    return read_save_in_requests(GBA_CMD_FLASH128K_READ, address, buffer, length);
}

int32_t gba_flash128k_write(int32_t address, uint8_t *data, uint32_t length)
{
    return write_save_in_blocks(GBA_CMD_FLASH128K_WRITE, 3, address, data, length);
}

int32_t gba_eeprom512_read(int32_t address, uint8_t *buffer, uint32_t length)
{
    return read_eeprom(GBA_CMD_EEPROM512_READ, address, buffer, length);
}

int32_t gba_eeprom8k_read(int32_t address, uint8_t *buffer, uint32_t length)
{
    return read_eeprom(GBA_CMD_EEPROM8K_READ, address, buffer, length);
}

// The 512-byte chip is always written whole from address 0; bytes past the first 512 are not sent.
int32_t gba_eeprom512_write(int32_t, uint8_t *data, uint32_t length)
{
    if (length < kEepromUnit)
        return 0;
    return int32_t(write_eeprom_unit(GBA_CMD_EEPROM512_WRITE, 4, 0, data, kEepromUnit));
}

// A part unit at the end is completed with the chip's own bytes, read back first, so the bytes past
// the caller's data keep what they held; when that read fails the part unit is not written.
int32_t gba_eeprom8k_write(int32_t address, uint8_t *data, uint32_t length)
{
    if (length < kEepromUnit || length > uint32_t(INT32_MAX))
        return 0;
    uint32_t reached = 0;
    for (uint32_t offset = 0; offset < length; offset += kEepromUnit) {
        const uint32_t unitAddress = uint32_t(address) + offset;
        const uint8_t *unit = data + offset;
        uint8_t completed[kEepromUnit];
        if (length - offset < kEepromUnit) {
            if (read_eeprom(GBA_CMD_EEPROM8K_READ, int32_t(unitAddress), completed, kEepromUnit)
                != int32_t(kEepromUnit))
                break;
            std::memcpy(completed, unit, length - offset);
            unit = completed;
        }
        reached += write_eeprom_unit(GBA_CMD_EEPROM8K_WRITE, 2, unitAddress, unit, length - offset);
    }
    return int32_t(reached);
}
