#include "cartridge_slot.h"

#include "cart_commands.h"

#include <nettle/blowfish.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kGbBusSize = 0x10000;
constexpr size_t kReplyRoom = BoardModel::kInfoBlockOffset; // the status file before the info block
constexpr size_t kBlockEnd = BoardModel::kBlockSize - 2;    // the CRC follows

uint32_t le(const uint8_t *field, unsigned bytes)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value |= uint32_t(field[i]) << (8 * i);
    return value;
}

// A GB ROM-write block's first 8 data bytes, deciphered with the board's own id. Halves travel
// little-endian; Nettle reads them big-endian, so each 4-byte group is reversed around it.
void decipher_head(const std::array<uint8_t, 8> &boardId, const uint8_t *enciphered, uint8_t *plain)
{
    // Keyed once per board id: the schedule costs 521 block encipherments.
    static std::array<uint8_t, 8> keyedId;
    static blowfish_ctx ctx;
    static bool keyed = false;
    if (!keyed || keyedId != boardId) {
        blowfish_set_key(&ctx, boardId.size(), boardId.data());
        keyedId = boardId;
        keyed = true;
    }
    uint8_t swapped[8];
    for (int i = 0; i < 8; ++i)
        swapped[i] = enciphered[(i & ~3) + 3 - (i & 3)];
    uint8_t out[8];
    blowfish_decrypt(&ctx, 8, out, swapped);
    for (int i = 0; i < 8; ++i)
        plain[i] = out[(i & ~3) + 3 - (i & 3)];
}

// How the board programs one byte of a GB flash cartridge: JEDEC unlock, 0xA0, the byte.
// GB_CMD_ROM_WRITE uses the unlock addresses of an x16 chip in byte mode, the other command
// those of an x8 chip.
struct GbProgramCycles {
    uint16_t first, second;
};
constexpr GbProgramCycles kRomWriteCycles = {0xAAA, 0x555};
constexpr GbProgramCycles kRomWriteAltCycles = {0x555, 0x2AA};

constexpr uint16_t kSaveUnlock1 = 0x5555;
constexpr uint16_t kSaveUnlock2 = 0x2AAA;

} // namespace

CartridgeSlot::CartridgeSlot(BoardModel &board)
    : board_(board), gb_(std::make_unique<GbCartridge>(std::vector<uint8_t>{}, 0)),
      gba_(std::make_unique<GbaCartridge>(std::vector<uint8_t>{}, GbaSaveKind::None))
{
    board_.setCommandHandler(kSysCommandClass, SYS_MODE_GB, [this](const uint8_t *) {
        mode_ = Mode::Gb;
        board_.setDumpSource(
            [this](uint64_t offset, uint8_t *buffer, size_t length) {
                for (size_t i = 0; i < length; ++i)
                    buffer[i] = offset + i < kGbBusSize ? gb_->read(uint16_t(offset + i)) : 0xFF;
            },
            kGbBusSize);
    });
    board_.setCommandHandler(kSysCommandClass, SYS_MODE_GBA, [this](const uint8_t *) {
        mode_ = Mode::Gba;
        gbaReadBase_ = 0;
        board_.setDumpSource(
            [this](uint64_t offset, uint8_t *buffer, size_t length) {
                gba_->readRom((gbaDirect_ ? 0 : gbaReadBase_) + offset, buffer, length);
            },
            GbaCartridge::kRomSpace);
    });
    for (uint8_t command : {GB_CMD_INIT, GB_CMD_RAM_WRITE, GB_CMD_WRITE_LIST, GB_CMD_ROM_WRITE, GB_CMD_ROM_WRITE_ALT})
        board_.setCommandHandler(kGbCommandClass, command, [this](const uint8_t *block) { onGbCommand(block); });
    for (uint8_t command = GBA_CMD_INIT; command <= GBA_CMD_SRAM_READ; ++command)
        board_.setCommandHandler(kGbaCommandClass, command, [this](const uint8_t *block) { onGbaCommand(block); });
}

void CartridgeSlot::insertGb(std::unique_ptr<GbCartridge> cartridge)
{
    eject();
    gb_ = std::move(cartridge);
    gbInserted_ = true;
    applyEraseTime();
}

void CartridgeSlot::insertGba(std::unique_ptr<GbaCartridge> cartridge)
{
    eject();
    gba_ = std::move(cartridge);
    gbaInserted_ = true;
    applyEraseTime();
}

void CartridgeSlot::setFlashEraseTime(std::chrono::milliseconds time)
{
    eraseTime_ = time;
    applyEraseTime();
}

void CartridgeSlot::applyEraseTime()
{
    if (!eraseTime_)
        return;
    if (auto *flashCart = dynamic_cast<GbFlashCartridge *>(gb_.get()))
        flashCart->chip().setChipEraseTime(*eraseTime_);
    if (FlashChip *flash = gba_->flash())
        flash->setChipEraseTime(*eraseTime_);
}

void CartridgeSlot::eject()
{
    gb_ = std::make_unique<GbCartridge>(std::vector<uint8_t>{}, 0);
    gba_ = std::make_unique<GbaCartridge>(std::vector<uint8_t>{}, GbaSaveKind::None);
    gbInserted_ = gbaInserted_ = false;
}

// ---- GB ----

void CartridgeSlot::onGbCommand(const uint8_t *block)
{
    if (mode_ != Mode::Gb)
        return;
    const uint16_t address = uint16_t(le(block + 3, 2));
    switch (block[2]) {
    case GB_CMD_INIT:
        gb_->reset();
        break;
    case GB_CMD_WRITE_LIST:
        gb_->write(address, block[5]);
        break;
    case GB_CMD_RAM_WRITE: {
        const size_t n = std::min<size_t>(le(block + 5, 2), kBlockEnd - GB_DATA_OFFSET);
        for (size_t i = 0; i < n; ++i)
            gb_->write(uint16_t(address + i), block[GB_DATA_OFFSET + i]);
        break;
    }
    default:
        gbRomWrite(block);
        break;
    }
}

// The first 8 data bytes of every ROM-write block are enciphered, also when the block carries
// fewer than 8 (then padded by the sender); the length field says how many to program.
void CartridgeSlot::gbRomWrite(const uint8_t *block)
{
    const GbProgramCycles cycles = block[2] == GB_CMD_ROM_WRITE ? kRomWriteCycles : kRomWriteAltCycles;
    const uint16_t address = uint16_t(le(block + 3, 2));
    const size_t n = std::min<size_t>(le(block + 5, 2), kBlockEnd - GB_DATA_OFFSET);
    uint8_t data[BoardModel::kBlockSize];
    std::memcpy(data, block + GB_DATA_OFFSET, kBlockEnd - GB_DATA_OFFSET);
    decipher_head(board_.boardId(), block + GB_DATA_OFFSET, data);
    for (size_t i = 0; i < n; ++i) {
        gb_->write(cycles.first, 0xAA);
        gb_->write(cycles.second, 0x55);
        gb_->write(cycles.first, 0xA0);
        gb_->write(uint16_t(address + i), data[i]);
    }
}

// ---- GBA ----

void CartridgeSlot::onGbaCommand(const uint8_t *block)
{
    if (mode_ != Mode::Gba)
        return;
    switch (block[2]) {
    case GBA_CMD_INIT:
        if (FlashChip *flash = gba_->flash())
            flash->resetCommandState();
        break;
    case GBA_CMD_ROM_READ_SETUP:
        gbaReadBase_ = le(block + 4, 4);
        break;
    case GBA_CMD_FLASH_ERASE:
        gbaFlashCommand(0x80);
        gbaFlashCommand(0x10);
        break;
    case GBA_CMD_FLASH64K_READ:
    case GBA_CMD_FLASH128K_READ:
    case GBA_CMD_SRAM_READ:
        gbaSaveRead(block);
        break;
    case GBA_CMD_FLASH64K_WRITE:
    case GBA_CMD_FLASH128K_WRITE:
    case GBA_CMD_SRAM_WRITE:
        gbaSaveWrite(block);
        break;
    case GBA_CMD_EEPROM512_READ: gbaEepromRead(block, 6); break;
    case GBA_CMD_EEPROM8K_READ: gbaEepromRead(block, 14); break;
    case GBA_CMD_EEPROM512_WRITE: gbaEepromWrite(block, 6, 4); break;
    case GBA_CMD_EEPROM8K_WRITE: gbaEepromWrite(block, 14, 2); break;
    default: break;
    }
}

// Unlock and one command byte at 0x5555 on the save bus.
void CartridgeSlot::gbaFlashCommand(uint8_t command)
{
    gba_->saveWrite(kSaveUnlock1, 0xAA);
    gba_->saveWrite(kSaveUnlock2, 0x55);
    gba_->saveWrite(kSaveUnlock1, command);
}

void CartridgeSlot::gbaFlashBank(uint32_t bank)
{
    gbaFlashCommand(0xB0);
    gba_->saveWrite(0, uint8_t(bank));
}

// Save reads answer in the status file from offset 0. The 128 KiB flash read switches banks by
// the address's bit 16; the other two read the save bus at the low 16 bits.
void CartridgeSlot::gbaSaveRead(const uint8_t *block)
{
    const uint32_t address = le(block + 4, 3);
    const size_t n = std::min<size_t>(le(block + 8, 2), kReplyRoom);
    const bool banked = block[2] == GBA_CMD_FLASH128K_READ;
    std::vector<uint8_t> reply(n);
    uint32_t bank = ~0u;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t at = address + uint32_t(i);
        if (banked && (at >> 16) != bank)
            gbaFlashBank(bank = at >> 16);
        reply[i] = gba_->saveRead(uint16_t(at));
    }
    board_.setReply(reply.data(), reply.size());
}

void CartridgeSlot::gbaSaveWrite(const uint8_t *block)
{
    const bool banked = block[2] == GBA_CMD_FLASH128K_WRITE;
    const bool flash = block[2] != GBA_CMD_SRAM_WRITE;
    const uint32_t address = le(block + 4, banked ? 3 : 2);
    const size_t n = std::min<size_t>(le(block + 8, 2), kBlockEnd - GBA_DATA_OFFSET);
    uint32_t bank = ~0u;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t at = address + uint32_t(i);
        if (banked && (at >> 16) != bank)
            gbaFlashBank(bank = at >> 16);
        if (flash)
            gbaFlashCommand(0xA0);
        gba_->saveWrite(uint16_t(at), block[GBA_DATA_OFFSET + i]);
    }
}

// EEPROM reads cover the byte range asked for in whole 8-byte blocks; a chip that does not
// answer leaves the data line high.
void CartridgeSlot::gbaEepromRead(const uint8_t *block, unsigned addressBits)
{
    const uint32_t address = le(block + 4, 2);
    const size_t n = std::min<size_t>(le(block + 8, 2), kReplyRoom);
    std::vector<uint8_t> reply(n);
    uint8_t data[GbaCartridge::kEepromBlock];
    for (size_t i = 0; i < n; ++i) {
        const uint32_t at = address + uint32_t(i);
        if (i == 0 || at % GbaCartridge::kEepromBlock == 0) {
            if (!gba_->eepromRead(addressBits, at / GbaCartridge::kEepromBlock, data))
                std::memset(data, 0xFF, sizeof data);
        }
        reply[i] = data[at % GbaCartridge::kEepromBlock];
    }
    board_.setReply(reply.data(), reply.size());
}

void CartridgeSlot::gbaEepromWrite(const uint8_t *block, unsigned addressBits, unsigned addressBytes)
{
    const uint32_t first = le(block + 4, addressBytes) / GbaCartridge::kEepromBlock;
    for (uint32_t j = 0; j < GBA_BLOCK_DATA / GbaCartridge::kEepromBlock; ++j)
        gba_->eepromWrite(addressBits, first + j, block + GBA_DATA_OFFSET + j * GbaCartridge::kEepromBlock);
}
