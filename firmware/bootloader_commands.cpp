#include "bootloader_commands.h"

#include "board_detection.h"
#include "hid_transport.h"
#include "msc_transport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// HID report commands of the bootloader.
constexpr uint8_t HID_REBOOT = 0x14;
constexpr uint8_t HID_PAGE_CHECKSUM = 0x16;
constexpr uint8_t HID_ERASE_PAGE = 0x17;
constexpr uint8_t HID_WRITE_FLASH = 0x19;
constexpr unsigned kHidPieceMax = 56;
constexpr unsigned kHidPieceData = 6;

// Command-block commands of class 0xF0.
constexpr uint8_t kSysClass = 0xF0;
constexpr uint8_t SYS_REBOOT = 0x07;
constexpr uint8_t SYS_UPDATE_INIT = 0x0A;
constexpr uint8_t SYS_ERASE_PAGE = 0xE0;
constexpr uint8_t SYS_PAGE_CHECKSUM = 0xE2;
constexpr uint8_t SYS_WRITE_FLASH = 0xE4;
constexpr uint8_t SYS_REBOOT_FF = 0xFF;
constexpr unsigned kBlockPieceMax = 256;
constexpr unsigned kBlockPieceData = 12;

void put_le32(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_le24(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 3; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_le16(uint8_t *at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

struct Block {
    uint8_t bytes[kCommandBlockSize] = {};
    explicit Block(uint8_t command)
    {
        bytes[1] = kSysClass;
        bytes[2] = command;
    }
};

struct Report {
    uint8_t bytes[kHidReportSize] = {};
};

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
    send_command_blocks(block.bytes, kCommandBlockSize);
    Block confirm(SYS_REBOOT_FF);
    confirm.bytes[3] = confirm.bytes[4] = intoBootloader ? 1 : 0;
    return send_command_blocks(confirm.bytes, kCommandBlockSize);
}

uint32_t boot_page_checksum(uint32_t address)
{
    if (deviceInfo.hidMode) {
        Report request;
        request.bytes[0] = HID_PAGE_CHECKSUM;
        put_le24(request.bytes + 1, address);
        hid_send(0, request.bytes, kHidReportSize, kHidTimeoutMs);
        Report reply;
        hid_recv(0, reply.bytes, kHidReportSize, kHidTimeoutMs);
        uint32_t sum = 0;
        for (int i = 3; i >= 0; --i)
            sum = (sum << 8) | reply.bytes[i];
        return sum;
    }
    Block block(SYS_PAGE_CHECKSUM);
    put_le32(block.bytes + 3, address);
    send_command_blocks(block.bytes, kCommandBlockSize);
    uint8_t reply[2] = {};
    if (read_status_file(0, reply, sizeof reply) <= 0)
        return 0;
    return static_cast<uint32_t>(reply[0] | (reply[1] << 8));
}

int32_t boot_erase_page(uint32_t address)
{
    if (deviceInfo.hidMode) {
        Report request;
        request.bytes[0] = HID_ERASE_PAGE;
        put_le32(request.bytes + 1, address);
        hid_exchange(request);
        return 1;
    }
    Block block(SYS_ERASE_PAGE);
    put_le32(block.bytes + 3, address);
    return send_command_blocks(block.bytes, kCommandBlockSize);
}

int32_t boot_write_flash(uint32_t address, const uint8_t *data, uint32_t count)
{
    if (deviceInfo.hidMode) {
        // One report for the whole call: behind a short last piece it keeps the previous piece's bytes.
        Report request;
        for (uint32_t offset = 0; offset < count; offset += kHidPieceMax) {
            const uint32_t length = std::min<uint32_t>(kHidPieceMax, count - offset);
            request.bytes[0] = HID_WRITE_FLASH;
            put_le24(request.bytes + 1, address + offset);
            put_le16(request.bytes + 4, length);
            std::memcpy(request.bytes + kHidPieceData, data + offset, length);
            hid_exchange(request);
        }
        return 1;
    }
    const uint32_t blockCount = (count + kBlockPieceMax - 1) / kBlockPieceMax;
    // Never empty, so that a count of 0 still hands the transport a valid buffer for its empty file.
    std::vector<uint8_t> blocks(std::max<uint32_t>(blockCount, 1) * kCommandBlockSize);
    for (uint32_t i = 0; i < blockCount; ++i) {
        const uint32_t offset = i * kBlockPieceMax;
        const uint32_t length = std::min<uint32_t>(kBlockPieceMax, count - offset);
        uint8_t *block = blocks.data() + i * kCommandBlockSize;
        block[1] = kSysClass;
        block[2] = SYS_WRITE_FLASH;
        put_le32(block + 3, address + offset);
        put_le16(block + 7, length);
        std::memcpy(block + kBlockPieceData, data + offset, length);
    }
    return send_command_blocks(blocks.data(), blockCount * kCommandBlockSize);
}

int32_t boot_update_init()
{
    Block block(SYS_UPDATE_INIT);
    return send_command_blocks(block.bytes, kCommandBlockSize);
}
