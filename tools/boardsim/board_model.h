// A model of the cartridge board's firmware, for tests and the board-free demo: the files that the
// board shows on its drive and the commands that it carries out. Used in-process by unit tests and
// behind a FUSE mount (morquil-boardsim) by end-to-end tests.
//
// The core knows the information block, the status file, "DUMP.ROM", command files with their
// framing check and SYS_GET_ID. Cartridges and the bootloader plug in through command handlers and
// the dump source, each in a file of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class BoardModel {
public:
    static constexpr size_t kInfoBlockOffset = 8192;
    static constexpr size_t kInfoBlockSize = 1024;
    static constexpr size_t kStatusFileSize = kInfoBlockOffset + kInfoBlockSize;
    static constexpr size_t kBlockSize = 512;

    BoardModel();

    // ---- information block ----
    void setLabel(const std::string &label);                 // offset 0
    void setFirmwareVersionText(const std::string &version); // offset 1016
    void setBootloaderLabel(const std::string &label);       // offset 256; empty removes it
    void setBoardId(const std::array<uint8_t, 8> &id);       // offset 512 and the SYS_GET_ID reply
    std::array<uint8_t, 8> boardId() const;
    std::string label() const;
    // Raw access for malformed blocks in tests.
    std::vector<uint8_t> &infoBlock();

    // ---- drive files ----
    // Names as they appear in the drive root: "KLOMAPSY.DMP", "DUMP.ROM", "CMD0.CMD" ... "CMD3.CMD".
    std::vector<std::string> fileNames() const;
    bool hasFile(const std::string &name) const;
    uint64_t fileSize(const std::string &name) const;
    // Bytes copied (short at the end of the file); 0 for an unknown file.
    size_t readFile(const std::string &name, uint64_t offset, uint8_t *buffer, size_t length);
    // A whole command file as the host writes it. Every block must start with 0x5A and carry its
    // CRC; a file with a bad block is refused whole (returns false) and changes nothing.
    bool writeCommandFile(const std::string &name, const uint8_t *data, size_t length);

    // ---- extension points ----
    using CommandHandler = std::function<void(const uint8_t *block)>;
    // Handler of command (class, command); replaces an earlier one.
    void setCommandHandler(uint8_t commandClass, uint8_t command, CommandHandler handler);
    // Puts bytes at offset 0 of the status file (the reply to the last command).
    void setReply(const uint8_t *data, size_t length);
    // "DUMP.ROM": reads are served by `source` for offsets below `size`.
    using DumpSource = std::function<void(uint64_t offset, uint8_t *buffer, size_t length)>;
    void setDumpSource(DumpSource source, uint64_t size);
    void setDumpContents(std::vector<uint8_t> contents);

    // Every block the board accepted, in order, for tests that check what went out.
    const std::vector<std::vector<uint8_t>> &acceptedBlocks() const;
    void clearAcceptedBlocks();

    // Held by front ends (the FUSE loop, a control channel) around every call.
    std::recursive_mutex &mutex();

private:
    std::vector<uint8_t> status_;
    std::map<std::string, std::vector<uint8_t>> commandFiles_;
    std::map<std::pair<uint8_t, uint8_t>, CommandHandler> handlers_;
    DumpSource dumpSource_;
    uint64_t dumpSize_ = 0;
    std::vector<std::vector<uint8_t>> accepted_;
    std::recursive_mutex mutex_;
};
