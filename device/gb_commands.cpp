#include "cart_ops.h"
#include "cart_commands.h"
#include "msc_transport.h"
#include "transfer_cipher.h"

#include <algorithm>
#include <cstring>

CartOps cartOps;

using namespace cart_blocks;

namespace {

// Chunks of 480 bytes, one block each, all in one command file.
int32_t send_gb_data(uint8_t command, int32_t address, const uint8_t *data, uint32_t length, bool enciphered)
{
    return send_data_in_chunks(length, GB_BLOCK_DATA, [&](uint8_t *block, uint32_t offset, uint32_t n) {
        const uint8_t *chunk = data + offset;
        block[1] = kGbCommandClass;
        block[2] = command;
        put_le(block + 3, uint32_t(address) + offset, 2);
        put_le(block + 5, n, 2);
        std::memcpy(block + GB_DATA_OFFSET, chunk, n);
        if (enciphered) {
            // The chunk's first 8 bytes go out enciphered, from a copy so the caller's data is never
            // changed. A chunk shorter than 8 bytes is padded with 0xFF (erased flash) before
            // enciphering and still carries all 8 enciphered bytes at offset 7, with its true
            // length in bytes 5-6: the board deciphers those 8 bytes and programs only n of them.
            uint8_t head[GB_ENCIPHERED_BYTES];
            std::memset(head, 0xFF, sizeof head);
            std::memcpy(head, chunk, std::min(n, GB_ENCIPHERED_BYTES));
            blowfish_encrypt_buffer(head, GB_ENCIPHERED_BYTES);
            std::memcpy(block + GB_DATA_OFFSET, head, GB_ENCIPHERED_BYTES);
        }
    });
}

} // namespace

int32_t gb_mode_init()
{
    const int32_t modeSent = send_bare(kSysCommandClass, SYS_MODE_GB);
    cartOps.gbRead = read_dump_at_address;
    cartOps.gbWriteList = gb_write_list;
    cartOps.gbRamWrite = gb_ram_write;
    cartOps.gbRomWrite = gb_rom_write_0e;
    return mode_init_result(modeSent, send_bare(kGbCommandClass, GB_CMD_INIT));
}

int32_t gb_select_rom_write(int32_t flag)
{
    cartOps.gbRomWrite = flag != 0 ? gb_rom_write_0f : gb_rom_write_0e;
    return 0;
}

int32_t read_dump_at_address(int32_t address, uint8_t *buffer, uint32_t length)
{
    return read_dump_file(uint32_t(address), buffer, length);
}

int32_t gb_write_list(const int32_t *addresses, const int32_t *values, uint32_t count)
{
    // One block per entry, as chunks of one.
    return send_in_chunks(count, 1, [&](uint8_t *block, uint32_t i, uint32_t) {
        block[1] = kGbCommandClass;
        block[2] = GB_CMD_WRITE_LIST;
        put_le(block + 3, uint32_t(addresses[i]), 2);
        block[5] = uint8_t(values[i]);
    });
}

int32_t gb_ram_write(int32_t address, uint8_t *data, uint32_t length)
{
    return send_gb_data(GB_CMD_RAM_WRITE, address, data, length, false);
}

int32_t gb_rom_write_0e(int32_t address, uint8_t *data, uint32_t length)
{
    return send_gb_data(GB_CMD_ROM_WRITE, address, data, length, true);
}

int32_t gb_rom_write_0f(int32_t address, uint8_t *data, uint32_t length)
{
    return send_gb_data(GB_CMD_ROM_WRITE_ALT, address, data, length, true);
}
