// A model of the cartridge board's firmware, for tests and the board-free demo: the files that the
// board shows on its drive and the commands that it carries out. Used in-process by unit tests and
// behind a FUSE mount (morquil-boardsim) by end-to-end tests.
//
// The core knows the information block, the status file, "DUMP.ROM", command files with their
// framing check and SYS_GET_ID. Cartridges and the bootloader plug in through command handlers and
// the dump source, each in a file of its own.
//
// Every public call locks the model, so a front end may call it from any thread; handlers run
// under that lock and may call back into the model.
#pragma once

#include "board_detection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class BoardModel {
public:
    static constexpr size_t kInfoBlockOffset = ::kInfoBlockOffset;
    static constexpr size_t kInfoBlockSize = ::kInfoBlockSize;
    static constexpr size_t kStatusFileSize = kInfoBlockOffset + kInfoBlockSize;
    static constexpr size_t kBlockSize = 512;
    static constexpr const char *kStatusFile = "KLOMAPSY.DMP";
    static constexpr const char *kDumpFile = "DUMP.ROM";

    // A board in its application: label "QRD_PCB02_FW310", version "310", a fixed board id.
    BoardModel();

    // ---- information block ----
    void setLabel(const std::string &label);                 // offset 0, up to 255 bytes
    void setFirmwareVersionText(const std::string &version); // offset 1016, up to 8 bytes
    void setBootloaderLabel(const std::string &label);       // offset 256; empty removes it
    void setBoardId(const std::array<uint8_t, 8> &id);       // offset 512 and the SYS_GET_ID reply
    std::array<uint8_t, 8> boardId() const;
    std::string label() const;
    // Raw access to the 1024 bytes, for malformed blocks in tests; keep its size.
    std::vector<uint8_t> &infoBlock();
    // Cuts (or restores) the status file's length, for boards whose file is too short.
    void setStatusFileSize(size_t size);

    // ---- drive files ----
    // Names as they appear in the drive root: "KLOMAPSY.DMP", "DUMP.ROM", "CMD0.CMD" ... "CMD3.CMD".
    std::vector<std::string> fileNames() const;
    bool hasFile(const std::string &name) const;
    uint64_t fileSize(const std::string &name) const;
    // Bytes copied (short at the end of the file); 0 for an unknown file.
    size_t readFile(const std::string &name, uint64_t offset, uint8_t *buffer, size_t length);
    // The names under which the host may write command files.
    static bool isCommandFileName(const std::string &name);
    // Data written to a command file at `offset` (0 starts the file anew; no data leaves it empty).
    // The blocks of this write are carried out in order. They must be whole blocks that start with
    // 0x5A and carry their CRC; a write with a bad block is refused whole and changes nothing.
    // Returns the bytes taken: `length`, or fewer under a short-command fault; -1 when refused.
    int64_t writeCommandFile(const std::string &name, const uint8_t *data, size_t length, uint64_t offset = 0);

    // ---- faults of the board's side, for tests ----
    // Bytes 1 and 2 of a block.
    struct Command {
        uint8_t commandClass;
        uint8_t command;
    };
    struct ShortCommand {
        Command command;
        size_t bytes;
    };
    // Every command file whose first block is the command is taken only up to `bytes` bytes and
    // the rest of its writes is refused; of the part taken, only the whole blocks are carried out,
    // as by a drive that failed part way through a file. nullopt: off.
    void setShortCommand(std::optional<ShortCommand> fault);
    // Every command file whose first block is the command is taken whole, and none of its blocks is
    // carried out. nullopt: off.
    void setDroppedCommand(std::optional<Command> command);

    // ---- extension points ----
    using CommandHandler = std::function<void(const uint8_t *block)>;
    // Handler of command (class, command); replaces an earlier one, nullptr removes it.
    void setCommandHandler(uint8_t commandClass, uint8_t command, CommandHandler handler);
    // Puts bytes at offset 0 of the status file (the reply to the last command).
    void setReply(const uint8_t *data, size_t length);
    // "DUMP.ROM": reads are served by `source` for offsets below `size`.
    using DumpSource = std::function<void(uint64_t offset, uint8_t *buffer, size_t length)>;
    void setDumpSource(DumpSource source, uint64_t size);
    void setDumpContents(std::vector<uint8_t> contents);

    // Every block the board carried out, in order, for tests that check what went out.
    const std::vector<std::vector<uint8_t>> &acceptedBlocks() const;
    void clearAcceptedBlocks();

    std::recursive_mutex &mutex() const;

private:
    // What becomes of a command file's writes, as its first block decides.
    struct FileFault {
        uint64_t takenBytes = UINT64_MAX; // writes from here on are refused
        bool carriedOut = true;
    };
    struct CommandFile {
        std::vector<uint8_t> bytes;
        FileFault fault;
    };

    void putText(size_t offset, size_t room, const std::string &text);
    // The fault of a file whose first block is `block`.
    FileFault faultOf(const uint8_t *block) const;

    std::vector<uint8_t> reply_;
    std::vector<uint8_t> info_;
    size_t statusSize_ = kStatusFileSize;
    std::array<uint8_t, 8> boardId_{};
    std::map<std::string, CommandFile> commandFiles_;
    std::optional<ShortCommand> shortCommand_;
    std::optional<Command> droppedCommand_;
    std::map<std::pair<uint8_t, uint8_t>, CommandHandler> handlers_;
    DumpSource dumpSource_;
    uint64_t dumpSize_ = 0;
    std::vector<std::vector<uint8_t>> accepted_;
    mutable std::recursive_mutex mutex_;
};
