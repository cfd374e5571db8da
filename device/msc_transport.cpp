#include "msc_transport.h"

#include "board_detection.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kSmallReadSize = 1024;
constexpr uint32_t kMaxCount = std::numeric_limits<int32_t>::max();

// The path of a file on the board's drive; false while no drive is accepted or once the accepted
// volume is no longer at its root.
bool boardPath(const char *name, std::string *path)
{
    if (deviceInfo.rootPath.empty() || platform().volumeId(deviceInfo.rootPath) != deviceInfo.rootVolume)
        return false;
    *path = deviceInfo.rootPath + name;
    return true;
}

int32_t readUncachedOn(uint64_t volume, const std::string &path, uint8_t *buffer, uint32_t length, uint32_t offset)
{
    if (!buffer || length > kMaxCount)
        return 0;
    int64_t got = platform().readUncached(path, offset, buffer, length, volume);
    return got > 0 ? static_cast<int32_t>(got) : 0;
}

int32_t readBoardFile(const char *name, uint32_t offset, uint8_t *buffer, uint32_t length)
{
    std::string path;
    if (!buffer || !boardPath(name, &path))
        return 0;
    if (length >= kSmallReadSize)
        return readUncachedOn(deviceInfo.rootVolume, path, buffer, length, offset);
    // Short reads always fetch a whole 1024 bytes, and report only the asked bytes that came: a
    // file that ends early must not pass the rest of the buffer off as board data.
    alignas(4096) uint8_t block[kSmallReadSize];
    const int32_t got =
        std::min<int32_t>(readUncachedOn(deviceInfo.rootVolume, path, block, kSmallReadSize, offset), length);
    std::memcpy(buffer, block, static_cast<size_t>(got));
    return got;
}

} // namespace

int32_t send_command_blocks(uint8_t *blocks, uint32_t byteCount)
{
    // A partial block can't be framed without writing past the buffer, and the board would refuse it.
    if (byteCount % kCommandBlockSize != 0 || byteCount > kMaxCount || (byteCount && !blocks))
        return 0;
    for (uint32_t at = 0; at < byteCount; at += kCommandBlockSize) {
        uint8_t *block = blocks + at;
        block[0] = 0x5A;
        uint16_t crc = crc16_xmodem(block, kCommandBlockSize - 2);
        block[510] = static_cast<uint8_t>(crc >> 8);
        block[511] = static_cast<uint8_t>(crc & 0xFF);
    }
    std::string name = "CMD" + std::to_string(deviceInfo.commandCounter) + ".CMD";
    deviceInfo.commandCounter = static_cast<uint8_t>((deviceInfo.commandCounter + 1) % 4);
    std::string path;
    if (!boardPath(name.c_str(), &path))
        return 0;
    // A file written in part counts as not sent: the board may have carried out some of its
    // blocks, but the callers take any other result as the whole command done.
    const int64_t written = platform().writeCommandFile(path, blocks, byteCount, deviceInfo.rootVolume);
    return written == int64_t(byteCount) ? static_cast<int32_t>(byteCount) : 0;
}

int32_t send_command(uint8_t *blocks, uint32_t byteCount)
{
    return send_command_blocks(blocks, byteCount);
}

int32_t read_status_file(uint32_t offset, uint8_t *buffer, uint32_t length)
{
    return readBoardFile("KLOMAPSY.DMP", offset, buffer, length);
}

int32_t read_dump_file(uint32_t offset, uint8_t *buffer, uint32_t length)
{
    return readBoardFile("DUMP.ROM", offset, buffer, length);
}

int32_t read_file_unbuffered(const std::string &path, uint8_t *buffer, uint32_t length, uint32_t offset)
{
    return readUncachedOn(kAnyVolume, path, buffer, length, offset);
}

int32_t read_file_at(const std::string &path, uint8_t *buffer, uint32_t length, uint32_t offset)
{
    if (!buffer || length > kMaxCount)
        return 0;
    int64_t got = read_plain_file(path, offset, buffer, length);
    return got > 0 ? static_cast<int32_t>(got) : 0;
}

int32_t write_file_whole(const std::string &path, const uint8_t *buffer, uint32_t length)
{
    // Refused before the file is touched, so an existing file keeps its contents.
    if ((length && !buffer) || length > kMaxCount) {
        errno = EINVAL;
        return 0;
    }
    int64_t written = write_plain_file(path, buffer, length);
    return written > 0 ? static_cast<int32_t>(written) : 0;
}
