/*
 * Keeps the simulated board's drive state behind one recursive mutex: a reply area and an
 * information block that together form the status file, a dump file served by a pluggable source,
 * and the command files that the host writes. A command-file write is checked block by block for
 * framing and then stored. Each whole block is then added to the accepted list and passed to the
 * handler registered for its class and command bytes. Test faults, chosen by a file's first block,
 * can cut the file short or keep its blocks from being carried out. Handlers run inside the lock
 * and may call setters again, which the recursive mutex allows.
 */
#include "board_model.h"

#include "msc_transport.h"

#include <algorithm>
#include <cstring>

namespace {

// A block is framed when byte 0 is 0x5A and the last two bytes hold the CRC-16/XMODEM of the first
// 510 bytes, high byte first: a CRC of 0x1234 needs block[510] == 0x12 and block[511] == 0x34.
bool blockIsFramed(const uint8_t *block)
{
    uint16_t crc = crc16_xmodem(block, BoardModel::kBlockSize - 2);
    return block[0] == 0x5A && block[510] == (crc >> 8) && block[511] == (crc & 0xFF);
}

// Bytes 1 and 2 of a block are its command class and command, the same pair that keys handlers_.
bool carries(const uint8_t *block, const BoardModel::Command &command)
{
    return block[1] == command.commandClass && block[2] == command.command;
}

} // namespace

// reply_ covers the status-file bytes before the information block, and info_ covers the block
// itself; both start zeroed. The SYS_GET_ID handler reads boardId_ each time it runs, so a later
// setBoardId changes its answer.
BoardModel::BoardModel() : reply_(kInfoBlockOffset, 0), info_(kInfoBlockSize, 0)
{
    setLabel("QRD_PCB02_FW310");
    setFirmwareVersionText("310");
    setBoardId({0x4D, 0x4F, 0x52, 0x51, 0x55, 0x49, 0x4C, 0x01});
    setCommandHandler(kSysCommandClass, SYS_GET_ID, [this](const uint8_t *) {
        setReply(boardId_.data(), boardId_.size());
    });
}

// Clears the whole field before copying, so a shorter text leaves no tail of the old one; a text
// longer than room is cut to room bytes. setLabel and setBootloaderLabel pass room one byte short
// of the next field, which keeps a zero terminator.
void BoardModel::putText(size_t offset, size_t room, const std::string &text)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::fill(info_.begin() + offset, info_.begin() + offset + room, 0);
    std::memcpy(info_.data() + offset, text.data(), std::min(room, text.size()));
}

void BoardModel::setLabel(const std::string &label)
{
    putText(0, kInfoBootLabelOffset - 1, label);
}

void BoardModel::setFirmwareVersionText(const std::string &version)
{
    putText(kInfoVersionOffset, kInfoBlockSize - kInfoVersionOffset, version);
}

void BoardModel::setBootloaderLabel(const std::string &label)
{
    putText(kInfoBootLabelOffset, kInfoBoardIdOffset - kInfoBootLabelOffset - 1, label);
}

void BoardModel::setBoardId(const std::array<uint8_t, 8> &id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    boardId_ = id;
    std::copy(id.begin(), id.end(), info_.begin() + kInfoBoardIdOffset);
}

std::array<uint8_t, 8> BoardModel::boardId() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return boardId_;
}

std::string BoardModel::label() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Reads up to the first zero, or up to the bootloader label's offset when no zero comes first.
    auto end = std::find(info_.begin(), info_.begin() + kInfoBootLabelOffset, 0);
    return std::string(info_.begin(), end);
}

std::vector<uint8_t> &BoardModel::infoBlock()
{
    return info_;
}

void BoardModel::setStatusFileSize(size_t size)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Capped at the full size, so reads of the status file stay inside reply_ and info_.
    statusSize_ = std::min(size, kStatusFileSize);
}

std::vector<std::string> BoardModel::fileNames() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The status and dump files are always listed, even at size zero; a command file appears once
    // it has been written.
    std::vector<std::string> names = {kStatusFile, kDumpFile};
    for (const auto &file : commandFiles_)
        names.push_back(file.first);
    return names;
}

bool BoardModel::hasFile(const std::string &name) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return name == kStatusFile || name == kDumpFile || commandFiles_.count(name);
}

uint64_t BoardModel::fileSize(const std::string &name) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (name == kStatusFile)
        return statusSize_;
    if (name == kDumpFile)
        return dumpSize_;
    auto file = commandFiles_.find(name);
    return file == commandFiles_.end() ? 0 : file->second.bytes.size();
}

size_t BoardModel::readFile(const std::string &name, uint64_t offset, uint8_t *buffer, size_t length)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An unknown name has size 0, so the offset test already returns 0 for it. Both nested calls
    // lock mutex_ again, which the recursive mutex allows.
    uint64_t size = fileSize(name);
    if (!hasFile(name) || offset >= size)
        return 0;
    // Reads are cut at the end of the file: a 1024-byte file read at offset 1000 with length 512
    // gives n = 24.
    size_t n = static_cast<size_t>(std::min<uint64_t>(length, size - offset));
    if (name == kDumpFile) {
        dumpSource_(offset, buffer, n);
    } else if (name == kStatusFile) {
        // The status file is the reply area followed by the information block; offsets below
        // kInfoBlockOffset read reply_, and the rest read info_ shifted back by that amount.
        for (size_t i = 0; i < n; ++i) {
            uint64_t at = offset + i;
            buffer[i] = at < kInfoBlockOffset ? reply_[at] : info_[at - kInfoBlockOffset];
        }
    } else {
        std::memcpy(buffer, commandFiles_[name].bytes.data() + offset, n);
    }
    return n;
}

bool BoardModel::isCommandFileName(const std::string &name)
{
    // Exactly eight characters: "CMD", a digit 0 to 3, then ".CMD". The comparison is
    // case-sensitive, so "cmd0.cmd" is refused.
    return name.size() == 8 && name.compare(0, 3, "CMD") == 0 && name[3] >= '0' && name[3] <= '3'
           && name.compare(4, 4, ".CMD") == 0;
}

BoardModel::FileFault BoardModel::faultOf(const uint8_t *block) const
{
    FileFault fault;
    // Both faults can match the same block. A short-command match limits the bytes taken, and a
    // dropped-command match keeps the blocks stored but not carried out.
    if (shortCommand_ && carries(block, shortCommand_->command))
        fault.takenBytes = shortCommand_->bytes;
    fault.carriedOut = !(droppedCommand_ && carries(block, *droppedCommand_));
    return fault;
}

int64_t BoardModel::writeCommandFile(const std::string &name, const uint8_t *data, size_t length, uint64_t offset)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Offsets and lengths must be whole blocks; anything else is refused before any state changes.
    if (!isCommandFileName(name) || offset % kBlockSize != 0 || length % kBlockSize != 0)
        return -1;
    // A write from the start begins the file anew, and its first block decides the file's fault.
    FileFault fault;
    const auto found = commandFiles_.find(name);
    // A later-offset write keeps the fault fixed by the file's first block. A write to a file
    // never started, or an empty write at 0, uses the default fault, which takes every byte.
    if (offset == 0 && length)
        fault = faultOf(data);
    else if (offset != 0 && found != commandFiles_.end())
        fault = found->second.fault;
    // room is how much this offset may still take. With takenBytes 700 and offset 512, room is
    // 188, so a 512-byte write takes 188 bytes; at offset 1024, room is 0 and a non-empty write is
    // refused.
    const uint64_t room = offset < fault.takenBytes ? fault.takenBytes - offset : 0;
    const size_t taken = size_t(std::min<uint64_t>(length, room));
    if (length && !taken)
        return -1;
    // Only the whole blocks of the taken part are checked and carried out. In the example above,
    // 188 bytes form no whole block, so they are stored without a framing check and run nothing.
    const size_t wholeBlocks = taken / kBlockSize * kBlockSize;
    for (size_t at = 0; at < wholeBlocks; at += kBlockSize)
        if (!blockIsFramed(data + at))
            return -1;

    // Reached only after every check has passed, so a refused write leaves the file as it was. A
    // write at offset 0 resets both the bytes and the fault.
    CommandFile &file = commandFiles_[name];
    if (offset == 0)
        file = CommandFile{{}, fault};
    // The file grows to cover the write but never shrinks, so rewriting an earlier block keeps the
    // later ones.
    file.bytes.resize(std::max<uint64_t>(file.bytes.size(), offset + taken));
    std::copy(data, data + taken, file.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    // A dropped command's file is stored, but it adds nothing to accepted_ and runs no handler.
    if (!fault.carriedOut)
        return int64_t(taken);
    for (size_t at = 0; at < wholeBlocks; at += kBlockSize) {
        const uint8_t *block = data + at;
        // Blocks are recorded and handled one at a time in order, so a handler sees the earlier
        // blocks of the same write already recorded and handled.
        accepted_.emplace_back(block, block + kBlockSize);
        auto handler = handlers_.find({block[1], block[2]});
        if (handler != handlers_.end())
            handler->second(block);
    }
    return int64_t(taken);
}

void BoardModel::setShortCommand(std::optional<ShortCommand> fault)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    shortCommand_ = fault;
}

void BoardModel::setDroppedCommand(std::optional<Command> command)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    droppedCommand_ = command;
}

void BoardModel::setCommandHandler(uint8_t commandClass, uint8_t command, CommandHandler handler)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An empty handler erases the entry; a block for that pair is then still accepted but does
    // nothing.
    if (handler)
        handlers_[{commandClass, command}] = std::move(handler);
    else
        handlers_.erase({commandClass, command});
}

void BoardModel::setReply(const uint8_t *data, size_t length)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Data longer than the reply area is cut. Bytes past length keep their earlier values, so a
    // short reply leaves the tail of a longer earlier one.
    std::memcpy(reply_.data(), data, std::min(length, reply_.size()));
}

void BoardModel::setDumpSource(DumpSource source, uint64_t size)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    dumpSource_ = std::move(source);
    // Without a source the dump file has size 0, so readFile returns before it would call
    // dumpSource_.
    dumpSize_ = dumpSource_ ? size : 0;
}

void BoardModel::setDumpContents(std::vector<uint8_t> contents)
{
    uint64_t size = contents.size();
    // The lambda owns the bytes. readFile has already cut offset and length to the size passed
    // here, so the copy stays inside them.
    setDumpSource([bytes = std::move(contents)](uint64_t offset, uint8_t *buffer, size_t length) {
        std::memcpy(buffer, bytes.data() + offset, length);
    }, size);
}

const std::vector<std::vector<uint8_t>> &BoardModel::acceptedBlocks() const
{
    return accepted_;
}

void BoardModel::clearAcceptedBlocks()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    accepted_.clear();
}

std::recursive_mutex &BoardModel::mutex() const
{
    return mutex_;
}
