/*
 * Bootloader operations (reboot, page checksum, page erase, flash write, update start), each sent
 * either as HID reports or as 512-byte command blocks written as a command file, depending on
 * deviceInfo.hidMode. A command block carries the system command class in byte 1, the command in
 * byte 2 and little-endian arguments from byte 3 on. A HID report carries the command in byte 0
 * and its arguments from byte 1 on. Replies come back through hid_recv or, in block mode, through
 * the status file, which is read only after the request file was written. In HID mode, reboot,
 * erase and write return 1 without checking the transfer.
 */
#include "bootloader_commands.h"

#include "board_detection.h"
#include "hid_transport.h"
#include "msc_transport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Multi-byte fields are little-endian; `bytes` of them are written.
void put_le(uint8_t *at, uint32_t value, unsigned bytes)
{
    // Lowest byte first. For value 0x012345 and 3 bytes, at[0..2] become 0x45, 0x23, 0x01, and any
    // higher bytes of value are dropped.
    for (unsigned i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Everything from byte 3 on stays zero until the caller fills in arguments.
struct Block {
    uint8_t bytes[kCommandBlockSize] = {};
    explicit Block(uint8_t command)
    {
        bytes[1] = kSysCommandClass;
        bytes[2] = command;
    }
};

struct Report {
    uint8_t bytes[kHidReportSize] = {};
};

// Sends the report and reads one reply, which nothing examines.
void hid_exchange(const Report &request)
{
    Report reply;
    hid_send(0, request.bytes, kHidReportSize, kHidTimeoutMs);
    hid_recv(0, reply.bytes, kHidReportSize, kHidTimeoutMs);
}

} // namespace

int32_t reboot_device(bool intoBootloader)
{
    if (deviceInfo.hidMode) {
        Report report;
        report.bytes[0] = HID_REBOOT;
        if (intoBootloader)
            std::memcpy(report.bytes + 4, "TOOB", 4);
        hid_send(0, report.bytes, kHidReportSize, kHidTimeoutMs);
        return 1;
    }
    Block block(SYS_REBOOT);
    block.bytes[3] = block.bytes[4] = intoBootloader ? 1 : 0;
    // The result of this first file is dropped, so only the second send decides the return value.
    send_command_blocks(block.bytes, kCommandBlockSize);
    // The same block once more, as its own command file, under SYS_REBOOT_FF.
    block.bytes[2] = SYS_REBOOT_FF;
    return send_command_blocks(block.bytes, kCommandBlockSize);
}

uint32_t boot_page_checksum(uint32_t address)
{
    if (deviceInfo.hidMode) {
        Report request;
        request.bytes[0] = HID_PAGE_CHECKSUM;
        put_le(request.bytes + 1, address, 3);
        hid_send(0, request.bytes, kHidReportSize, kHidTimeoutMs);
        Report reply;
        hid_recv(0, reply.bytes, kHidReportSize, kHidTimeoutMs);
        uint32_t sum = 0;
        // Reply bytes 0 to 3 form the sum in little-endian order, a full 32 bits, where the block
        // path below yields only 16.
        for (int i = 3; i >= 0; --i)
            sum = (sum << 8) | reply.bytes[i];
        return sum;
    }
    Block block(SYS_PAGE_CHECKSUM);
    put_le(block.bytes + 3, address, 4);
    // Without the request the status file still holds an earlier page's checksum.
    if (send_command_blocks(block.bytes, kCommandBlockSize) == 0)
        return 0;
    uint8_t reply[2] = {};
    if (read_status_file(0, reply, sizeof reply) <= 0)
        return 0;
    // The first two status-file bytes, low byte first. A result of 0 also stands for either
    // failure above.
    return static_cast<uint32_t>(reply[0] | (reply[1] << 8));
}

int32_t boot_erase_page(uint32_t address)
{
    if (deviceInfo.hidMode) {
        Report request;
        request.bytes[0] = HID_ERASE_PAGE;
        put_le(request.bytes + 1, address, 4);
        hid_exchange(request);
        return 1;
    }
    Block block(SYS_ERASE_PAGE);
    put_le(block.bytes + 3, address, 4);
    return send_command_blocks(block.bytes, kCommandBlockSize);
}

int32_t boot_write_flash(uint32_t address, const uint8_t *data, uint32_t count)
{
    if (deviceInfo.hidMode) {
        // One report for the whole call: behind a short last piece it keeps the previous piece's bytes.
        Report request;
        for (uint32_t offset = 0; offset < count; offset += kHidWritePieceMax) {
            const uint32_t length = std::min<uint32_t>(kHidWritePieceMax, count - offset);
            request.bytes[0] = HID_WRITE_FLASH;
            put_le(request.bytes + 1, address + offset, 3);
            put_le(request.bytes + 4, length, 2);
            std::memcpy(request.bytes + kHidWriteDataOffset, data + offset, length);
            hid_exchange(request);
        }
        return 1;
    }
    // Rounded up: with count = 2 × kBlockWritePieceMax + 1, three blocks are built and the last
    // carries one byte. All of them go into a single command file.
    const uint32_t blockCount = (count + kBlockWritePieceMax - 1) / kBlockWritePieceMax;
    // Never empty, so that a count of 0 still hands the transport a valid buffer for its empty file.
    std::vector<uint8_t> blocks(std::max<uint32_t>(blockCount, 1) * kCommandBlockSize);
    for (uint32_t i = 0; i < blockCount; ++i) {
        const uint32_t offset = i * kBlockWritePieceMax;
        const uint32_t length = std::min<uint32_t>(kBlockWritePieceMax, count - offset);
        uint8_t *block = blocks.data() + i * kCommandBlockSize;
        block[1] = kSysCommandClass;
        block[2] = SYS_WRITE_FLASH;
        put_le(block + 3, address + offset, 4);
        put_le(block + 7, length, 2);
        std::memcpy(block + kBlockWriteDataOffset, data + offset, length);
    }
    return send_command_blocks(blocks.data(), blockCount * kCommandBlockSize);
}

int32_t boot_update_init()
{
    // This is a command block in either mode, since there is no HID path here.
    Block block(SYS_UPDATE_INIT);
    return send_command_blocks(block.bytes, kCommandBlockSize);
}
