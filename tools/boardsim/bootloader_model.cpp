#include "bootloader_model.h"

#include "../../firmware/generator/stand_in_layout.h"
#include "msc_transport.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr uint8_t kSysClass = 0xF0;
constexpr uint8_t SYS_REBOOT = 0x07;
constexpr uint8_t SYS_UPDATE_INIT = 0x0A;
constexpr uint8_t SYS_ERASE_PAGE = 0xE0;
constexpr uint8_t SYS_PAGE_CHECKSUM = 0xE2;
constexpr uint8_t SYS_WRITE_FLASH = 0xE4;
constexpr uint8_t SYS_REBOOT_FF = 0xFF;

constexpr uint8_t HID_GET_ID = 0x10;
constexpr uint8_t HID_GET_LABEL = 0x11;
constexpr uint8_t HID_REBOOT = 0x14;
constexpr uint8_t HID_PAGE_CHECKSUM = 0x16;
constexpr uint8_t HID_ERASE_PAGE = 0x17;
constexpr uint8_t HID_WRITE_FLASH = 0x19;

constexpr uint32_t kFlashBase = 0x08000000;

uint32_t le(const uint8_t *at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

std::string text_at(const uint8_t *at, size_t size)
{
    return std::string(reinterpret_cast<const char *>(at), strnlen(reinterpret_cast<const char *>(at), size));
}

} // namespace

BootloaderModel::BootloaderModel(BoardModel &board, Chip chip, Link link, std::string bootLabel)
    : board_(board), chip_(chip), link_(link), bootLabel_(std::move(bootLabel)),
      applicationInfo_(board.infoBlock()),
      flash_((chip == Chip::Pcb02 ? 64 : 28) * kPageSize, chip == Chip::Pcb02 ? 0xFF : 0x00)
{
    for (uint8_t command : {SYS_REBOOT, SYS_UPDATE_INIT, SYS_ERASE_PAGE, SYS_PAGE_CHECKSUM, SYS_WRITE_FLASH, SYS_REBOOT_FF})
        board_.setCommandHandler(kSysClass, command, [this](const uint8_t *block) { handleBlock(block); });
}

void BootloaderModel::enterBootloader()
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    inBootloader_ = true;
    if (link_ == Link::MassStorage) {
        board_.setLabel(bootLabel_);
        board_.setBootloaderLabel(bootLabel_);
        board_.setFirmwareVersionText("");
    } else {
        // The drive goes away: no information block that detection would accept.
        board_.setLabel("");
    }
}

bool BootloaderModel::inBootloader() const
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    return inBootloader_;
}

bool BootloaderModel::hidPresent() const
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    return inBootloader_ && link_ == Link::Hid;
}

void BootloaderModel::reboot(bool intoBootloader)
{
    events_.push_back({intoBootloader ? Event::RebootToBootloader : Event::RebootToApplication, 0, 0});
    if (intoBootloader) {
        enterBootloader();
        return;
    }
    // Like a real bootloader, stay put unless the flash holds a whole application.
    if (!applicationIsValid())
        return;
    inBootloader_ = false;
    board_.infoBlock() = applicationInfo_;
    const std::string label = text_at(&flash_[stand_in::kLabelOffset], stand_in::kLabelSize);
    if (!label.empty() && label[0] >= 'A' && label[0] <= 'Z') {
        board_.setLabel(label);
        board_.setFirmwareVersionText(text_at(&flash_[stand_in::kVersionOffset], stand_in::kVersionSize));
    }
    applicationInfo_ = board_.infoBlock();
}

bool BootloaderModel::applicationIsValid() const
{
    const uint32_t stack = le(&flash_[0], 4);
    const uint32_t reset = le(&flash_[4], 4);
    return stack > stand_in::kRamBase && stack <= stand_in::kRamTop && (stack & 3) == 0 && (reset & 1) &&
           reset >= kAppBase && reset < kAppBase + flash_.size();
}

bool BootloaderModel::flashCommandsReachable(Link via) const
{
    return inBootloader_ && link_ == via;
}

const uint8_t *BootloaderModel::page(uint32_t address) const
{
    if (address < kAppBase || address - kAppBase + kPageSize > flash_.size())
        return nullptr;
    return &flash_[address - kAppBase];
}

void BootloaderModel::erase(uint32_t address)
{
    events_.push_back({Event::Erase, address, 0});
    if (address < kAppBase || address - kAppBase >= flash_.size())
        return;
    const size_t eraseSize = chip_ == Chip::Pcb02 ? 1024 : 128;
    const size_t start = (address - kAppBase) / eraseSize * eraseSize;
    std::fill_n(flash_.begin() + start, eraseSize, chip_ == Chip::Pcb02 ? 0xFF : 0x00);
}

void BootloaderModel::write(uint32_t address, const uint8_t *data, size_t length)
{
    events_.push_back({Event::Write, address, static_cast<uint32_t>(length)});
    const std::array<uint8_t, 8> key = board_.boardId();
    for (size_t i = 0; i < length; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        if (at < kAppBase || at - kAppBase >= flash_.size() || stuckPages_.count((at - kAppBase) / kPageSize))
            continue;
        const size_t offset = at - kAppBase;
        const uint8_t value = data[i] ^ key[offset % 8];
        if (chip_ == Chip::Pcb02)
            flash_[offset] &= value;
        else
            flash_[offset] |= value;
    }
}

void BootloaderModel::handleBlock(const uint8_t *block)
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    const uint8_t command = block[2];
    if (command == SYS_REBOOT) {
        pendingReboot_ = (block[3] == block[4] && block[3] <= 1) ? block[3] : -1;
        return;
    }
    if (command == SYS_REBOOT_FF) {
        const bool confirmed = block[3] == block[4] && block[3] == pendingReboot_;
        pendingReboot_ = -1;
        if (confirmed)
            reboot(block[3] == 1);
        return;
    }
    pendingReboot_ = -1;
    if (!flashCommandsReachable(Link::MassStorage))
        return;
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
        const uint16_t sum = bytes ? crc16_xmodem(bytes, kPageSize) : 0;
        const uint8_t reply[2] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)};
        board_.setReply(reply, sizeof reply);
        break;
    }
    case SYS_WRITE_FLASH:
        write(address, block + 12, std::min<uint32_t>(le(block + 7, 2), 256));
        break;
    }
}

bool BootloaderModel::handleReport(const uint8_t *report, uint8_t *reply)
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    if (!flashCommandsReachable(Link::Hid))
        return false;
    std::memset(reply, 0, kReportSize);
    switch (report[0]) {
    case HID_GET_ID: {
        const std::array<uint8_t, 8> id = board_.boardId();
        std::copy(id.begin(), id.end(), reply);
        return true;
    }
    case HID_GET_LABEL:
        std::memcpy(reply, bootLabel_.data(), std::min(bootLabel_.size(), kReportSize - 1));
        return true;
    case HID_REBOOT:
        if (std::memcmp(report + 4, "TOOB", 4) == 0)
            reboot(true);
        else if (le(report + 4, 4) == 0)
            reboot(false);
        return false;
    case HID_PAGE_CHECKSUM: {
        const uint32_t address = kFlashBase | le(report + 1, 3);
        events_.push_back({Event::Checksum, address, 0});
        const uint8_t *bytes = page(address);
        const uint32_t sum = bytes ? static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, kPageSize)) : 0;
        for (int i = 0; i < 4; ++i)
            reply[i] = static_cast<uint8_t>(sum >> (8 * i));
        return true;
    }
    case HID_ERASE_PAGE:
        erase(le(report + 1, 4));
        reply[0] = HID_ERASE_PAGE;
        return true;
    case HID_WRITE_FLASH:
        write(kFlashBase | le(report + 1, 3), report + 6, std::min<uint32_t>(le(report + 4, 2), 56));
        reply[0] = HID_WRITE_FLASH;
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> BootloaderModel::applicationArea() const
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    return flash_;
}

void BootloaderModel::setApplicationArea(const std::vector<uint8_t> &bytes, size_t offset)
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    std::copy_n(bytes.begin(), std::min(bytes.size(), flash_.size() - std::min(offset, flash_.size())),
                flash_.begin() + offset);
}

void BootloaderModel::setStuckPage(uint32_t address)
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    stuckPages_.insert((address - kAppBase) / kPageSize);
}

std::vector<BootloaderModel::Event> BootloaderModel::events() const
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    return events_;
}

void BootloaderModel::clearEvents()
{
    std::lock_guard<std::recursive_mutex> lock(board_.mutex());
    events_.clear();
}
