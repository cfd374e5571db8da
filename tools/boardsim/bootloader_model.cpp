/*
 * Simulates the board's bootloader on top of BoardModel and FakeHidBoard. The constructor
 * registers handlers for system commands arriving in command-file blocks and for HID report
 * commands; both kinds lead to the same reboot, erase, checksum and write steps on the flash image
 * in flash_. Command-file handlers run under the board model's recursive mutex, and the public
 * methods lock that same mutex. Each reboot, update init, erase, checksum and write is logged to
 * events_. install_bootloader exposes the model to the simulator's control lines as settings and
 * commands.
 */
#include "bootloader_model.h"

#include "../../firmware/bootloader_commands.h"
#include "../../firmware/generator/stand_in_layout.h"
#include "board_detection.h"
#include "msc_transport.h"
#include "sim_board.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

constexpr uint32_t kFlashBase = 0x08000000;

using Lock = std::lock_guard<std::recursive_mutex>;

// Little-endian read of up to four bytes: the bytes {0x34, 0x12} give 0x1234.
uint32_t le(const uint8_t *at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// Stops at the first zero or after size bytes, so a field filled to its end without a terminator
// yields size characters.
std::string text_at(const uint8_t *at, size_t size)
{
    return std::string(reinterpret_cast<const char *>(at), strnlen(reinterpret_cast<const char *>(at), size));
}

} // namespace

BootloaderModel::BootloaderModel(BoardModel &board, FakeHidBoard &hid) : board_(board), hid_(hid)
{
    setChip(Chip::Pcb02);
    // Each listed system command goes to handleBlock, which tells them apart by block[2].
    // SYS_GET_ID is not listed, so the board model's own handler for it stays.
    for (uint8_t command : {SYS_REBOOT, SYS_UPDATE_INIT, SYS_ERASE_PAGE, SYS_PAGE_CHECKSUM, SYS_WRITE_FLASH, SYS_REBOOT_FF})
        board_.setCommandHandler(kSysCommandClass, command, [this](const uint8_t *block) { handleBlock(block); });
    for (uint8_t command : {HID_REBOOT, HID_PAGE_CHECKSUM, HID_ERASE_PAGE, HID_WRITE_FLASH})
        hid_.setReportHandler(command, [this](const uint8_t *report, uint8_t *reply) { return handleReport(report, reply); });
}

void BootloaderModel::setBootloader(Link link, const std::string &label)
{
    Lock lock(board_.mutex());
    link_ = link;
    bootLabel_ = label;
}

void BootloaderModel::setChip(Chip chip)
{
    Lock lock(board_.mutex());
    chip_ = chip;
    // The flash is 64 pages of kFlashPageSize for PCB02 and 28 for L072, every byte at the chip's
    // erased value; changing the chip discards the old contents.
    flash_.assign((chip == Chip::Pcb02 ? 64 : 28) * kFlashPageSize, erasedValue());
}

void BootloaderModel::enterBootloader()
{
    Lock lock(board_.mutex());
    // The application's information block is saved only on the first entry, so entering again from
    // the bootloader doesn't replace it with the bootloader's own.
    if (!inBootloader_)
        applicationInfo_ = board_.infoBlock();
    inBootloader_ = true;
    board_.setLabel(bootLabel_);
    board_.setFirmwareVersionText("");
    if (link_ == Link::MassStorage) {
        board_.setBootloaderLabel(bootLabel_);
    } else {
        // The drive goes away while the HID device is there.
        board_.setStatusFileSize(0);
        hid_.setPresent(true);
    }
}

void BootloaderModel::leaveBootloader()
{
    inBootloader_ = false;
    // Restoring the saved block brings back every byte that the application showed, including its
    // label and version, and clears the boot label field.
    board_.infoBlock() = applicationInfo_;
    board_.setStatusFileSize(BoardModel::kStatusFileSize);
    hid_.setPresent(false);
    // The application that now runs tells its own label and version.
    const std::string label = text_at(&flash_[stand_in::kLabelOffset], stand_in::kLabelSize);
    // Only a label that starts with an uppercase letter counts as written. An erased field of 0xFF
    // or 0x00 bytes fails this test, and the restored label stays.
    if (!label.empty() && label[0] >= 'A' && label[0] <= 'Z') {
        board_.setLabel(label);
        board_.setFirmwareVersionText(text_at(&flash_[stand_in::kVersionOffset], stand_in::kVersionSize));
    }
}

bool BootloaderModel::inBootloader() const
{
    Lock lock(board_.mutex());
    return inBootloader_;
}

void BootloaderModel::reboot(bool intoBootloader)
{
    // The event is logged before the outcome is known, so a reboot to the application that stays
    // in the bootloader still shows as "app".
    events_.push_back({intoBootloader ? Event::RebootToBootloader : Event::RebootToApplication, 0, 0});
    if (intoBootloader)
        enterBootloader();
    else if (inBootloader_ && applicationIsValid()) // else the bootloader starts again
        leaveBootloader();
}

bool BootloaderModel::applicationIsValid() const
{
    // The first two words are read as a stack pointer and a reset address. The stack must lie
    // above kRamBase, at most kRamTop, and be 4-aligned; the reset address must be odd and inside
    // the area. Erased PCB02 flash gives 0xFFFFFFFF and fails the alignment test, and erased L072
    // flash gives 0 and fails stack > kRamBase.
    const uint32_t stack = le(&flash_[0], 4);
    const uint32_t reset = le(&flash_[4], 4);
    return stack > stand_in::kRamBase && stack <= stand_in::kRamTop && (stack & 3) == 0 && (reset & 1) &&
           reset >= kAppAreaBase && reset < kAppAreaBase + flash_.size();
}

const uint8_t *BootloaderModel::page(uint32_t address) const
{
    // The address is not rounded down, so a checksum at an unaligned address covers kFlashPageSize
    // bytes from there, as long as they all fit in flash_.
    if (address < kAppAreaBase || address - kAppAreaBase + kFlashPageSize > flash_.size())
        return nullptr;
    return &flash_[address - kAppAreaBase];
}

void BootloaderModel::erase(uint32_t address)
{
    events_.push_back({Event::Erase, address, 0});
    if (address < kAppAreaBase || address - kAppAreaBase >= flash_.size())
        return;
    // Erasing rounds down to the erase unit: on PCB02, kAppAreaBase + 0x5FF clears area bytes
    // 0x400 to 0x7FF. An address outside the area is logged but changes nothing.
    const size_t eraseSize = chip_ == Chip::Pcb02 ? 1024 : 128;
    const size_t start = (address - kAppAreaBase) / eraseSize * eraseSize;
    std::fill_n(flash_.begin() + start, eraseSize, erasedValue());
}

void BootloaderModel::write(uint32_t address, const uint8_t *data, size_t length)
{
    // A write that continues the previous write event extends it, so a page written in pieces
    // shows as one W entry; any event in between starts a new entry.
    if (!events_.empty() && events_.back().kind == Event::Write &&
        events_.back().address + events_.back().length == address)
        events_.back().length += static_cast<uint32_t>(length);
    else
        events_.push_back({Event::Write, address, static_cast<uint32_t>(length)});

    // The key is the board id read at the time of writing, indexed by the offset in the area, not
    // in this write: area offset 10 uses key[2].
    const std::array<uint8_t, 8> key = board_.boardId();
    for (size_t i = 0; i < length; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        // Bytes outside the area or in a stuck page are skipped one at a time, so a write across a
        // page border can land in part.
        if (at < kAppAreaBase || at - kAppAreaBase >= flash_.size() || stuckPages_.count((at - kAppAreaBase) / kFlashPageSize))
            continue;
        const size_t offset = at - kAppAreaBase;
        const uint8_t value = data[i] ^ key[offset % 8];
        // On PCB02, writing 0xF0 over 0x3C leaves 0x30; old and new bits mix unless the page was
        // erased first.
        if (chip_ == Chip::Pcb02)
            flash_[offset] &= value;
        else
            flash_[offset] |= value;
    }
}

void BootloaderModel::handleBlock(const uint8_t *block)
{
    const uint8_t command = block[2];
    if (command == SYS_REBOOT) {
        // SYS_REBOOT only arms a reboot. Bytes 3 and 4 must agree on 0 or 1; otherwise the pending
        // target becomes -1.
        pendingReboot_ = (block[3] == block[4] && block[3] <= 1) ? block[3] : -1;
        return;
    }
    if (command == SYS_REBOOT_FF) {
        // The confirmation must repeat the armed target in both bytes, and target 1 means the
        // bootloader. The pending target is cleared either way, so each SYS_REBOOT arms at most
        // one reboot.
        const bool confirmed = block[3] == block[4] && block[3] == pendingReboot_;
        pendingReboot_ = -1;
        if (confirmed)
            reboot(block[3] == 1);
        return;
    }
    // Any other system command cancels an armed reboot.
    pendingReboot_ = -1;
    // Only the bootloader programs the flash.
    if (!inBootloader_ || link_ != Link::MassStorage)
        return;
    // Bytes 3 to 6 hold the little-endian flash address for every command below; update init
    // ignores it.
    const uint32_t address = le(block + 3, 4);
    switch (command) {
    case SYS_UPDATE_INIT:
        events_.push_back({Event::UpdateInit, 0, 0});
        break;
    case SYS_ERASE_PAGE:
        erase(address);
        break;
    case SYS_PAGE_CHECKSUM: {
        events_.push_back({Event::Checksum, address, 0});
        const uint8_t *bytes = page(address);
        // An address without a whole page inside the area answers 0. The CRC-16 goes into the
        // reply low byte first, the opposite order to a block's framing CRC.
        const uint16_t sum = bytes ? crc16_xmodem(bytes, kFlashPageSize) : 0;
        const uint8_t reply[2] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)};
        board_.setReply(reply, sizeof reply);
        break;
    }
    case SYS_WRITE_FLASH:
        // Bytes 7 and 8 give the piece length, which is capped at kBlockWritePieceMax.
        write(address, block + kBlockWriteDataOffset, std::min<uint32_t>(le(block + 7, 2), kBlockWritePieceMax));
        break;
    }
}

bool BootloaderModel::handleReport(const uint8_t *report, uint8_t *reply)
{
    // Reports are ignored outside a HID bootloader, with the same false that a reboot report or an
    // unknown report returns.
    if (!inBootloader_ || link_ != Link::Hid)
        return false;
    switch (report[0]) {
    case HID_REBOOT:
        // A reboot report holds either "TOOB" at bytes 4 to 7, which re-enters the bootloader, or
        // a zero word there, which tries the application; anything else does nothing.
        if (std::memcmp(report + 4, "TOOB", 4) == 0)
            reboot(true);
        else if (le(report + 4, 4) == 0)
            reboot(false);
        return false;
    case HID_PAGE_CHECKSUM: {
        // HID addresses are three bytes joined onto 0x08000000, so 0x001400 becomes 0x08001400;
        // the erase report instead carries a full four-byte address.
        const uint32_t address = kFlashBase | le(report + 1, 3);
        events_.push_back({Event::Checksum, address, 0});
        const uint8_t *bytes = page(address);
        // The checksum is zlib's CRC-32, started from crc32(0, Z_NULL, 0), and goes into reply
        // bytes 0 to 3, low byte first; a page outside the area answers 0.
        const uint32_t sum = bytes ? static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, kFlashPageSize)) : 0;
        for (int i = 0; i < 4; ++i)
            reply[i] = static_cast<uint8_t>(sum >> (8 * i));
        return true;
    }
    case HID_ERASE_PAGE:
        erase(le(report + 1, 4));
        // Erase and write replies echo the report's command byte.
        reply[0] = HID_ERASE_PAGE;
        return true;
    case HID_WRITE_FLASH:
        // The length sits at bytes 4 and 5, after the three address bytes, and is capped at
        // kHidWritePieceMax.
        write(kFlashBase | le(report + 1, 3), report + kHidWriteDataOffset, std::min<uint32_t>(le(report + 4, 2), kHidWritePieceMax));
        reply[0] = HID_WRITE_FLASH;
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> BootloaderModel::applicationArea() const
{
    Lock lock(board_.mutex());
    return flash_;
}

void BootloaderModel::setApplicationArea(const std::vector<uint8_t> &bytes)
{
    Lock lock(board_.mutex());
    // Only the prefix that fits is copied. Area bytes past the given data keep their values, so a
    // short file leaves the rest of the area as it was.
    std::copy_n(bytes.begin(), std::min(bytes.size(), flash_.size()), flash_.begin());
}

void BootloaderModel::setStuckPage(uint32_t address)
{
    Lock lock(board_.mutex());
    // Pages are counted from the start of the area, so kAppAreaBase + 0x10 and kAppAreaBase + 0x20
    // both mark page 0.
    stuckPages_.insert((address - kAppAreaBase) / kFlashPageSize);
}

std::vector<BootloaderModel::Event> BootloaderModel::events() const
{
    Lock lock(board_.mutex());
    return events_;
}

void BootloaderModel::clearEvents()
{
    Lock lock(board_.mutex());
    events_.clear();
}

namespace {

// One word per event: "boot", "app", "init", "E:ADDR", "C:ADDR", "W:ADDR+LENGTH" (hex).
std::string events_text(const std::vector<BootloaderModel::Event> &events)
{
    std::ostringstream out;
    out << std::hex << std::uppercase;
    for (const BootloaderModel::Event &event : events) {
        // Every word but the first gets a leading space, judged by how much has been written so
        // far.
        out << (out.tellp() > 0 ? " " : "");
        switch (event.kind) {
        case BootloaderModel::Event::RebootToBootloader: out << "boot"; break;
        case BootloaderModel::Event::RebootToApplication: out << "app"; break;
        case BootloaderModel::Event::UpdateInit: out << "init"; break;
        case BootloaderModel::Event::Erase: out << "E:" << event.address; break;
        case BootloaderModel::Event::Checksum: out << "C:" << event.address; break;
        // A write of 0x100 bytes at 0x08004000 prints as W:8004000+100.
        case BootloaderModel::Event::Write: out << "W:" << event.address << "+" << event.length; break;
        }
    }
    return out.str();
}

} // namespace

void install_bootloader(SimBoard &board)
{
    // The model is shared by every setting and command closure, so it lives as long as the board
    // keeps any of them.
    auto loader = std::make_shared<BootloaderModel>(board.model(), board.hid());
    board.addSetting("bootloader", "how the bootloader shows itself and its label: hid:LABEL or msc:LABEL",
                     [loader](const std::string &value, std::string &reply) {
                         // The part before the first colon picks the link, and the rest becomes
                         // the label, colons included: "msc:A:B" gives the label "A:B".
                         const size_t colon = value.find(':');
                         const std::string kind = value.substr(0, colon);
                         if (colon == std::string::npos || (kind != "hid" && kind != "msc")) {
                             reply = "bootloader needs hid:LABEL or msc:LABEL";
                             return false;
                         }
                         loader->setBootloader(kind == "hid" ? BootloaderModel::Link::Hid : BootloaderModel::Link::MassStorage,
                                               value.substr(colon + 1));
                         return true;
                     });
    board.addSetting("flash-chip", "pcb02 or l072; the application area starts erased",
                     [loader](const std::string &value, std::string &reply) {
                         if (value != "pcb02" && value != "l072") {
                             reply = "flash-chip is pcb02 or l072";
                             return false;
                         }
                         loader->setChip(value == "pcb02" ? BootloaderModel::Chip::Pcb02 : BootloaderModel::Chip::L072);
                         return true;
                     });
    board.addSetting("flash-file", "application area contents from a file",
                     [loader](const std::string &path, std::string &reply) {
                         std::vector<uint8_t> bytes;
                         if (!read_setting_file(path, bytes, reply))
                             return false;
                         loader->setApplicationArea(std::move(bytes));
                         return true;
                     });
    board.addCommand("enter-bootloader", "the board runs its bootloader, as after a reboot request",
                     [loader](const std::string &, std::string &) {
                         loader->enterBootloader();
                         return true;
                     });
    board.addCommand("save-flash", "writes the application area to the file given",
                     [loader](const std::string &path, std::string &reply) {
                         const std::vector<uint8_t> bytes = loader->applicationArea();
                         // The file is truncated before writing, and a failed open also shows up
                         // as a failed flush.
                         std::ofstream out(path, std::ios::binary | std::ios::trunc);
                         out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                         if (!out.flush()) {
                             reply = "can't write " + path;
                             return false;
                         }
                         return true;
                     });
    board.addCommand("stuck-page", "writes to the page at this hex address are lost",
                     [loader](const std::string &value, std::string &reply) {
                         try {
                             // std::stoul with base 16 accepts a leading 0x; text that isn't hex
                             // throws and gets the reply below.
                             loader->setStuckPage(static_cast<uint32_t>(std::stoul(value, nullptr, 16)));
                         } catch (const std::exception &) {
                             reply = "stuck-page needs a hex address";
                             return false;
                         }
                         return true;
                     });
    board.addCommand("mode", "what runs: bootloader or application", [loader](const std::string &, std::string &reply) {
        reply = loader->inBootloader() ? "bootloader" : "application";
        return true;
    });
    board.addCommand("events", "what the bootloader carried out, in order", [loader](const std::string &, std::string &reply) {
        reply = events_text(loader->events());
        return true;
    });
    board.addCommand("clear-events", "forgets the events so far", [loader](const std::string &, std::string &) {
        loader->clearEvents();
        return true;
    });
}
