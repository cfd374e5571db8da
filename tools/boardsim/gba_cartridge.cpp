/*
 * Models a GBA cartridge's ROM and one save kind. SRAM and EEPROM keep their bytes in bytes_, the
 * flash kinds in a FlashChip, and save() returns whichever holds them. Save-area byte cycles go to
 * the chip or SRAM. EEPROM is reached only block-wise, and only when the caller's address width
 * matches the kind.
 */
#include "gba_cartridge.h"

#include <algorithm>
#include <cstring>

namespace {

struct SaveKindName {
    const char *name;
    GbaSaveKind kind;
};

constexpr SaveKindName kSaveKindNames[] = {
    {"none", GbaSaveKind::None},           {"sram", GbaSaveKind::Sram},
    {"flash64k", GbaSaveKind::Flash64K},   {"flash128k", GbaSaveKind::Flash128K},
    {"eeprom512", GbaSaveKind::Eeprom512}, {"eeprom8k", GbaSaveKind::Eeprom8K},
};

// The 64 KiB and 128 KiB save chips (Sanyo / Macronix style): unlock at 0x5555 / 0x2AAA, 4 KiB
// sectors, the larger one in two banks chosen with 0xB0.
std::unique_ptr<FlashChip> make_save_flash(uint32_t size, SimClock clock)
{
    FlashChip::Config config;
    config.size = size;
    config.commandMask = 0xFFFF;
    config.unlocks = {{0x5555, 0x2AAA}};
    // Only the 128 KiB chip gets bank select; the 16-bit commandMask covers every address bit that
    // saveRead and saveWrite pass.
    config.bankSelect = size > 0x10000;
    config.sectorSize = 0x1000;
    return std::make_unique<FlashChip>(config, std::move(clock));
}

} // namespace

std::optional<GbaSaveKind> gba_save_kind_from_name(const std::string &name)
{
    for (const SaveKindName &row : kSaveKindNames)
        if (name == row.name)
            return row.kind;
    return std::nullopt;
}

GbaCartridge::GbaCartridge(std::vector<uint8_t> rom, GbaSaveKind save, SimClock clock)
    : rom_(std::move(rom)), saveKind_(save)
{
    // ROM beyond kRomSpace is cut off.
    if (rom_.size() > kRomSpace)
        rom_.resize(kRomSpace);
    switch (save) {
    case GbaSaveKind::None: break;
    case GbaSaveKind::Sram: bytes_.assign(kSramSize, 0xFF); break;
    case GbaSaveKind::Flash64K: flash_ = make_save_flash(0x10000, std::move(clock)); break;
    case GbaSaveKind::Flash128K: flash_ = make_save_flash(0x20000, std::move(clock)); break;
    case GbaSaveKind::Eeprom512: bytes_.assign(512, 0xFF); break;
    case GbaSaveKind::Eeprom8K: bytes_.assign(0x2000, 0xFF); break;
    }
    // A flash chip that already holds a save: nothing reads erased until it has been erased.
    if (flash_)
        std::fill(flash_->array().begin(), flash_->array().end(), 0x00);
}

uint8_t GbaCartridge::romByte(uint32_t address) const
{
    if (address < rom_.size())
        return rom_[address];
    // Past the ROM's end a byte comes from its own halfword address: 0x2469 gives halfword 0x1234,
    // so it reads 0x12, and 0x2468 reads 0x34.
    const uint32_t halfword = (address >> 1) & 0xFFFF;
    return uint8_t(address & 1 ? halfword >> 8 : halfword);
}

void GbaCartridge::readRom(uint64_t address, uint8_t *buffer, size_t length) const
{
    // Ranges wholly inside the ROM are copied at once; any other goes byte by byte, so its tail
    // gets the halfword pattern.
    if (address + length <= rom_.size()) {
        std::memcpy(buffer, rom_.data() + address, length);
        return;
    }
    for (size_t i = 0; i < length; ++i)
        buffer[i] = romByte(uint32_t(address + i));
}

uint8_t GbaCartridge::saveRead(uint16_t address)
{
    if (flash_)
        return flash_->read(address);
    // SRAM wraps at kSramSize; EEPROM and no-save kinds read 0xFF here.
    if (saveKind_ == GbaSaveKind::Sram)
        return bytes_[address % kSramSize];
    return 0xFF;
}

void GbaCartridge::saveWrite(uint16_t address, uint8_t value)
{
    if (flash_)
        flash_->write(address, value);
    else if (saveKind_ == GbaSaveKind::Sram)
        bytes_[address % kSramSize] = value;
}

unsigned GbaCartridge::eepromAddressBits() const
{
    switch (saveKind_) {
    // 6 address bits for the 512-byte EEPROM, 14 for 8 KiB; other kinds give 0, which both block
    // calls refuse.
    case GbaSaveKind::Eeprom512: return 6;
    case GbaSaveKind::Eeprom8K: return 14;
    default: return 0;
    }
}

bool GbaCartridge::eepromRead(unsigned addressBits, uint32_t block, uint8_t *out)
{
    if (addressBits == 0 || addressBits != eepromAddressBits())
        return false;
    // The block is scaled by kEepromBlock and wrapped at the save's size.
    const size_t offset = (block * kEepromBlock) % bytes_.size();
    std::memcpy(out, bytes_.data() + offset, kEepromBlock);
    return true;
}

bool GbaCartridge::eepromWrite(unsigned addressBits, uint32_t block, const uint8_t *in)
{
    if (addressBits == 0 || addressBits != eepromAddressBits())
        return false;
    const size_t offset = (block * kEepromBlock) % bytes_.size();
    std::memcpy(bytes_.data() + offset, in, kEepromBlock);
    return true;
}

std::vector<uint8_t> &GbaCartridge::save()
{
    return flash_ ? flash_->array() : bytes_;
}
