#include "board_detection.h"

#include "hid_transport.h"
#include "msc_transport.h"
#include "platform.h"

#include <algorithm>
#include <climits>
#include <cstring>

DeviceInfo deviceInfo;

namespace {

constexpr int kBoardVendorId = 0x0483;
constexpr int kBoardProductId = 0x5750;
constexpr size_t kMaxLabel = 61;

// One character per byte, up to the first NUL or the end of the field, cut to `limit`.
std::string textAt(const uint8_t *field, size_t fieldSize, size_t limit)
{
    size_t n = 0;
    while (n < fieldSize && n < limit && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char *>(field), n);
}

bool startsWithBoot(const uint8_t *bytes)
{
    return std::memcmp(bytes, "BOOT", 4) == 0;
}

void hidRequest(uint8_t command, uint8_t reply[kHidReportSize])
{
    uint8_t request[kHidReportSize] = {command};
    hid_send(0, request, kHidReportSize, kHidTimeoutMs);
    std::memset(reply, 0, kHidReportSize);
    hid_recv(0, reply, kHidReportSize, kHidTimeoutMs);
}

// Reads the block only from a status file on `volume`, so that a drive taken away between the two
// steps is never recorded by the bare folder that it leaves.
bool readInfoBlock(const std::string &root, uint64_t volume, uint8_t *block)
{
    return volume != kAnyVolume
           && platform().readUncached(root + "KLOMAPSY.DMP", kInfoBlockOffset, block, kInfoBlockSize, volume)
                  == int64_t(kInfoBlockSize)
           && block[0] >= 'A' && block[0] <= 'Z';
}

} // namespace

bool detect_device()
{
    deviceInfo.hidMode = false;
    deviceInfo.inBootloader = false;
    deviceInfo.firmwareVersion = 0;
    deviceInfo.boardLabel.clear();
    deviceInfo.volumeName.clear();

    if (hid_open(1, kBoardVendorId, kBoardProductId, -1, -1) <= 0
        && hid_open(1, kBoardVendorId, kBoardProductId, -1, -1) <= 0)
        return find_msc_device();

    deviceInfo.hidMode = true;
    uint8_t reply[kHidReportSize];
    hidRequest(HID_GET_LABEL, reply);
    reply[kHidReportSize - 1] = 0;
    deviceInfo.inBootloader = startsWithBoot(reply);
    deviceInfo.boardLabel = textAt(reply, kHidReportSize, kMaxLabel);
    hidRequest(HID_GET_ID, reply);
    std::memcpy(deviceInfo.boardId, reply, sizeof deviceInfo.boardId);
    return true;
}

bool find_msc_device()
{
    alignas(4096) uint8_t block[kInfoBlockSize];
    Platform &os = platform();
    std::string accepted;
    uint64_t acceptedVolume = 0;
    for (const std::string &root : os.driveRoots()) {
        // The volume is asked before the block is read from it: asked after, it would name the
        // folder that a drive unmounted in between leaves behind.
        const uint64_t volume = os.isRemovable(root) ? os.volumeId(root) : kAnyVolume;
        if (readInfoBlock(root, volume, block)) {
            accepted = root;
            acceptedVolume = volume;
            break;
        }
    }
    if (accepted.empty()) {
        // Nothing names a drive now, so no command can land on one that isn't the board's.
        deviceInfo.rootPath.clear();
        deviceInfo.rootVolume = 0;
        return false;
    }
    deviceInfo.rootPath = accepted;
    deviceInfo.rootVolume = acceptedVolume;

    deviceInfo.inBootloader = startsWithBoot(block);
    deviceInfo.volumeName = os.volumeLabel(accepted);
    // Cut at a character boundary: the volume label is UTF-8.
    size_t chars = 0, cut = 0;
    for (; cut < deviceInfo.volumeName.size(); ++cut)
        if ((static_cast<uint8_t>(deviceInfo.volumeName[cut]) & 0xC0) != 0x80 && chars++ == kMaxLabel)
            break;
    deviceInfo.volumeName.resize(cut);
    deviceInfo.boardLabel = textAt(block, kInfoBlockSize, kMaxLabel);
    deviceInfo.firmwareVersion = decimal_text_value(block + kInfoVersionOffset, kInfoBlockSize - kInfoVersionOffset);

    if (startsWithBoot(block + kInfoBootLabelOffset)) {
        std::memcpy(deviceInfo.boardId, block + kInfoBoardIdOffset, sizeof deviceInfo.boardId);
        return true;
    }
    // SYS_GET_ID is built over the block just read: bytes 3-509 go out as the board wrote them.
    block[1] = kSysCommandClass;
    block[2] = SYS_GET_ID;
    bool replied = send_command_blocks(block, kCommandBlockSize) == int32_t(kCommandBlockSize)
                   && read_status_file(0, block, kInfoBlockSize) >= int32_t(sizeof deviceInfo.boardId);
    // Without a reply the id is unknown; zeros rather than bytes of the command just sent.
    if (replied)
        std::memcpy(deviceInfo.boardId, block, sizeof deviceInfo.boardId);
    else
        std::memset(deviceInfo.boardId, 0, sizeof deviceInfo.boardId);
    return true;
}

int32_t decimal_text_value(const uint8_t *text, size_t size)
{
    size_t i = 0;
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Counted past INT32_MAX only far enough to know the value is out of range.
    constexpr int64_t kBeyond = int64_t(INT32_MAX) + 2;
    int64_t value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kBeyond, value * 10 + (text[i] - '0'));
    return int32_t(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

int get_board_id(uint8_t *buffer, unsigned capacity)
{
    if (!buffer || capacity < sizeof deviceInfo.boardId)
        return 0;
    std::memcpy(buffer, deviceInfo.boardId, sizeof deviceInfo.boardId);
    return sizeof deviceInfo.boardId;
}

bool board_id_known()
{
    const uint8_t *id = deviceInfo.boardId;
    return std::any_of(id, id + sizeof deviceInfo.boardId, [](uint8_t b) { return b != 0; });
}
