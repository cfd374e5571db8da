/*
 * Exercises the GBA-mode commands against the simulated board: label parsing, the ROM reader and
 * save handlers that gba_mode_init and gba_select_save_handlers install in cartOps, and the files
 * sent by save and ROM reads and writes. GBA blocks carry class 0x03, a little-endian address in
 * bytes 4-7, a length in bytes 8-9, and data from byte 12. insert() puts in a cartridge with known
 * ROM and save contents, switches to GBA mode, and records how many files that took, so newFiles()
 * shows only what the test itself sent. Reads send a request file and then read the reply, and
 * failStatusReadsAfter() and refuseNextCommandFiles() cut either side short.
 */
#include "cart_board_fixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Keeps a count of recorded files to skip, so each test sees only the files sent after its own
// set-up.
class GbaCommands : public CartBoardFixture {
protected:
    // A GBA cartridge with the given save chip, its save filled with a known pattern, the board in
    // GBA mode and the files of that set-up forgotten.
    GbaCartridge &insert(GbaSaveKind kind)
    {
        // The pattern mixes in the high byte of the offset so that pages differ: byte 0x100 is 3 x
        // 256 + 1, stored as 1.
        std::vector<uint8_t> rom(0x10000);
        for (size_t i = 0; i < rom.size(); ++i)
            rom[i] = uint8_t(i * 3 + (i >> 8));
        slot.insertGba(std::make_unique<GbaCartridge>(rom, kind));
        GbaCartridge &cart = *slot.gba();
        // Byte 0 holds 0x5A, and byte 0x100 holds 0x100 ^ 1 ^ 0x5A = 0x15B, stored as 0x5B.
        for (size_t i = 0; i < cart.save().size(); ++i)
            cart.save()[i] = uint8_t(i ^ (i >> 8) ^ 0x5A);
        // The mode switch's own files are then counted into skipped_.
        gba_mode_init();
        skipped_ = fileCount();
        return cart;
    }
    std::vector<std::vector<std::vector<uint8_t>>> newFiles() const { return files(skipped_); }

    // Number of recorded files that newFiles() leaves out; a test moves it on itself before a
    // second round.
    size_t skipped_ = 0;
};

// A QRD_ label gives the number after "_FW"; spaces or a plus sign may come first, other text ends
// it, and an overflow saturates at INT32_MAX. PLV_ labels give ten less (320 gives 310) and give
// 309 with no digits. Other case, a leading character, or no digits after QRD_ give 0.
TEST(GbaLabels, VersionFromTheLabel)
{
    struct Case {
        const char *label;
        int32_t version;
    };
    const Case cases[] = {
        {"QRD_PCB02_FW310", 310},  {"QRD_PCB02_FW309", 309},   {"QRD_F072_FW311", 311},
        {"QRD_L072_FW400abc", 400}, {"QRD_F070_FW  315", 315}, {"QRD_F070_FW+312", 312},
        {"PLV_PCB02_FW319", 309},  {"PLV_PCB02_FW320", 310},   {"PLV_PCB02_FW", 309},
        {"BOOT_QRD_V2_V002", 0},   {"", 0},                    {"QRD_PCB02_FW", 0},
        {"QRD_PCB02_FWx310", 0},   {"qrd_pcb02_fw310", 0},     {"XQRD_PCB02_FW310", 0},
        {"QRD_PCB02_FW99999999999", INT32_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gba_version_from_label(c.label), c.version) << '"' << c.label << '"';
}

// Versions of 310 or more read the ROM through read_dump_at_address, while lower ones and the boot
// label, which parses to 0, use gba_read_by_command.
TEST_F(GbaCommands, ModeInitChoosesTheRomReaderAt310)
{
    const std::pair<const char *, CartReadFn> cases[] = {
        {"QRD_PCB02_FW310", read_dump_at_address},
        {"QRD_PCB02_FW309", gba_read_by_command},
        {"PLV_PCB02_FW320", read_dump_at_address},
        {"PLV_PCB02_FW319", gba_read_by_command},
        {"BOOT_QRD_V2_V002", gba_read_by_command},
    };
    for (auto [label, reader] : cases) {
        deviceInfo.boardLabel = label;
        // The flash handlers are set first so that the init's reset to SRAM shows.
        cartOps.gbaSaveRead = gba_flash64k_read;
        cartOps.gbaSaveWrite = gba_flash64k_write;
        EXPECT_EQ(gba_mode_init(), 512);
        EXPECT_EQ(cartOps.gbaRomRead, reader) << label;
        EXPECT_EQ(cartOps.gbaSaveRead, gba_sram_read);
        EXPECT_EQ(cartOps.gbaSaveWrite, gba_sram_write);
    }
    // These are the first round's two files: the mode switch F0:03, then 03:01.
    const auto sent = files();
    EXPECT_TRUE(bare_block(sent[0][0], 0xF0, 0x03));
    EXPECT_TRUE(bare_block(sent[1][0], 0x03, 0x01));
}

TEST_F(GbaCommands, ModeInitInstallsItsSlotsWhenTheBoardIsGone)
{
    // Unplugged, the init reports 0 but still installs its slots, picking the reader from the
    // label alone; the GB ROM writer stays as set.
    unplug();
    deviceInfo.boardLabel = "QRD_PCB02_FW310";
    cartOps.gbRomWrite = gb_rom_write_0f;
    EXPECT_EQ(gba_mode_init(), 0);
    EXPECT_EQ(cartOps.gbaRomRead, read_dump_at_address);
    EXPECT_EQ(cartOps.gbaSaveRead, gba_sram_read);
    EXPECT_EQ(cartOps.gbaSaveWrite, gba_sram_write);
    EXPECT_EQ(cartOps.gbRomWrite, gb_rom_write_0f); // the GB slots stay
}

TEST_F(GbaCommands, SaveHandlerSets)
{
    const std::pair<CartReadFn, CartWriteFn> pairs[] = {
        {gba_sram_read, gba_sram_write},           {gba_flash64k_read, gba_flash64k_write},
        {gba_flash128k_read, gba_flash128k_write}, {gba_eeprom512_read, gba_eeprom512_write},
        {gba_eeprom8k_read, gba_eeprom8k_write},
    };
    // Sets 0 to 4 match the pairs in order, and counting down changes both pointers at every step.
    for (int32_t set = 4; set >= 0; --set) {
        EXPECT_EQ(gba_select_save_handlers(set), 0);
        EXPECT_EQ(cartOps.gbaSaveRead, pairs[set].first);
        EXPECT_EQ(cartOps.gbaSaveWrite, pairs[set].second);
    }
    gba_select_save_handlers(SAVE_EEPROM_512);
    // Numbers outside 0-4 also report 0 and leave the EEPROM 512 pair in place.
    for (int32_t other : {7, -1, 5})
        EXPECT_EQ(gba_select_save_handlers(other), 0);
    EXPECT_EQ(cartOps.gbaSaveRead, gba_eeprom512_read);
    gba_mode_init();
    EXPECT_EQ(cartOps.gbaSaveRead, gba_sram_read);
    EXPECT_EQ(cartOps.gbaSaveWrite, gba_sram_write);
}

// 10000 bytes take three requests of at most 4096 bytes with command 0x09: 4096, 4096, and 10000 -
// 8192 = 1808.
TEST_F(GbaCommands, FlashSaveReadGoesIn4096ByteRequestsWith24BitAddresses)
{
    GbaCartridge &cart = insert(GbaSaveKind::Flash128K);
    std::vector<uint8_t> buffer(10000);
    ASSERT_EQ(gba_flash128k_read(0, buffer.data(), 10000), 10000);
    auto sent = newFiles();
    ASSERT_EQ(sent.size(), 3u);
    const uint32_t addresses[] = {0, 4096, 8192};
    const uint32_t lengths[] = {4096, 4096, 1808};
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(sent[k].size(), 1u);
        EXPECT_EQ(sent[k][0][2], 0x09);
        EXPECT_EQ(le_field(sent[k][0], 4, 4), addresses[k]);
        EXPECT_EQ(le_field(sent[k][0], 8, 2), lengths[k]);
    }
    EXPECT_EQ(0, std::memcmp(buffer.data(), cart.save().data(), 10000));

    // The upper half of the 128 KiB chip.
    skipped_ = fileCount();
    // 8192 bytes from 0x1F000 take two requests, the second at 0x1F000 + 0x1000 = 0x20000, past 16
    // bits.
    ASSERT_EQ(gba_flash128k_read(0x1F000, buffer.data(), 8192), 8192);
    sent = newFiles();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(le_field(sent[1][0], 4, 4), 0x20000u);
    EXPECT_EQ(0, std::memcmp(buffer.data(), cart.save().data() + 0x1F000, 4096));
}

// The requests stop at the first that fails; the result counts only what arrived.
TEST_F(GbaCommands, SaveReadsReportTheBytesDelivered)
{
    const CartReadFn readers[] = {gba_sram_read, gba_flash64k_read, gba_flash128k_read};
    std::vector<uint8_t> buffer(10000);
    // insert() renews the cartridge and the skipped count for each reader.
    for (CartReadFn reader : readers) {
        insert(GbaSaveKind::Sram);
        // A zero length sends no request.
        EXPECT_EQ(reader(0, buffer.data(), 0), 0);
        EXPECT_TRUE(newFiles().empty());
        // One status read succeeds and the next fails: the first 4096 bytes arrive, the second
        // request goes out but its reply is lost, and the third is never sent.
        failStatusReadsAfter(1);
        EXPECT_EQ(reader(0, buffer.data(), 10000), 4096);
        EXPECT_EQ(newFiles().size(), 2u); // the third request never went out
        // -1 lifts the limit for the next round.
        failStatusReadsAfter(-1);
    }
    // Without the board every reader reports 0, short lengths included.
    unplug();
    for (CartReadFn reader : readers) {
        EXPECT_EQ(reader(0, buffer.data(), 10000), 0);
        EXPECT_EQ(reader(0, buffer.data(), 10), 0);
    }
}

TEST_F(GbaCommands, SaveWriteBlocks)
{
    struct Case {
        CartWriteFn writer;
        uint8_t command;
        int32_t address;
        uint32_t length;
        std::vector<uint32_t> addresses; // as bytes 4-7 carry them
        std::vector<uint32_t> lengths;
    };
    // SRAM goes in 256-byte blocks, 0x7F80 then 0x7F80 + 0x100 = 0x8080; flash 64K keeps the
    // address within 64 KiB, 0x1FF80 to 0xFF80; flash 128K keeps 0x1FF80 and sends its 257th byte
    // at 0x20080.
    const Case cases[] = {
        {gba_sram_write, 0x10, 0x7F80, 300, {0x7F80, 0x8080}, {256, 44}},
        {gba_flash64k_write, 0x0A, 0x1FF80, 256, {0xFF80}, {256}},
        {gba_flash128k_write, 0x0B, 0x1FF80, 257, {0x1FF80, 0x20080}, {256, 1}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> data(c.length);
        std::iota(data.begin(), data.end(), 11);
        const size_t before = fileCount();
        EXPECT_EQ(c.writer(c.address, data.data(), c.length), int32_t(c.length));
        ASSERT_EQ(fileCount(), before + 1);
        const auto blocks = files(before)[0];
        ASSERT_EQ(blocks.size(), c.addresses.size());
        for (size_t k = 0; k < blocks.size(); ++k) {
            EXPECT_EQ(blocks[k][1], 0x03);
            EXPECT_EQ(blocks[k][2], c.command);
            EXPECT_EQ(blocks[k][3], 0);
            EXPECT_EQ(le_field(blocks[k], 4, 4), c.addresses[k]);
            EXPECT_EQ(le_field(blocks[k], 8, 2), c.lengths[k]);
            // Block k carries the data from 256 x k onward, starting at block byte 12.
            EXPECT_EQ(0, std::memcmp(blocks[k].data() + 12, data.data() + 256 * k, c.lengths[k]));
        }
    }
    // A zero-length write reports 0 yet still leaves one empty command file.
    uint8_t byte = 0;
    EXPECT_EQ(gba_sram_write(0, &byte, 0), 0);
    EXPECT_TRUE(files(fileCount() - 1)[0].empty());
}

// A writer reports the data that reached the board; a command file counts only when written.
TEST_F(GbaCommands, SaveWritersCountOnlyTheDataThatReachedTheBoard)
{
    // SRAM and flash writes put all 0x1000 bytes in one file, so refusing it loses everything.
    // EEPROM writes send 256 bytes per file, so a refused first file costs only those 256 bytes:
    // 512 becomes 256, and 0x1000 becomes 0x1000 - 256.
    struct Case {
        const char *name;
        CartWriteFn writer;
        uint32_t length;
        int32_t firstFileRefused; // the result when only the call's first command file fails
    } cases[] = {
        {"sram", gba_sram_write, 0x1000, 0},
        {"flash64k", gba_flash64k_write, 0x1000, 0},
        {"flash128k", gba_flash128k_write, 0x1000, 0},
        {"eeprom512", gba_eeprom512_write, 512, 256},
        {"eeprom8k", gba_eeprom8k_write, 0x1000, 0x1000 - 256},
    };
    std::vector<uint8_t> data(0x1000, 0x3C);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first call, on a board that takes every file, reports the full length.
        EXPECT_EQ(c.writer(0, data.data(), c.length), int32_t(c.length));
        refuseNextCommandFiles(1);
        EXPECT_EQ(c.writer(0, data.data(), c.length), c.firstFileRefused);
    }
    unplug();
    for (const Case &c : cases)
        EXPECT_EQ(c.writer(0, data.data(), c.length), 0) << c.name;
}

TEST_F(GbaCommands, Eeprom512WriteSendsTheFirst512BytesAtFixedAddresses)
{
    GbaCartridge &cart = insert(GbaSaveKind::Eeprom512);
    std::vector<uint8_t> data(600);
    std::iota(data.begin(), data.end(), 0);
    // A write shorter than 512 bytes reports 0 and sends nothing.
    EXPECT_EQ(gba_eeprom512_write(0x1234, data.data(), 256), 0);
    EXPECT_TRUE(newFiles().empty());

    // From 600 bytes at 0x1234, only the first 512 go, in two files at addresses 0 and 256
    // whatever address was given.
    EXPECT_EQ(gba_eeprom512_write(0x1234, data.data(), 600), 512);
    const auto sent = newFiles();
    ASSERT_EQ(sent.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(sent[k].size(), 1u);
        EXPECT_EQ(sent[k][0][2], 0x0E);
        EXPECT_EQ(le_field(sent[k][0], 4, 4), 256 * k);
        // Bytes 8-11 carry no length for this command.
        EXPECT_EQ(le_field(sent[k][0], 8, 4), 0u);
        EXPECT_EQ(0, std::memcmp(sent[k][0].data() + 12, data.data() + 256 * k, 256));
    }
    EXPECT_EQ(0, std::memcmp(cart.save().data(), data.data(), 512));
}

TEST_F(GbaCommands, Eeprom8KWriteSendsTwoFilesPerUnit)
{
    GbaCartridge &cart = insert(GbaSaveKind::Eeprom8K);
    std::vector<uint8_t> data(8192);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + 1);
    // A 511-byte write reports 0 and sends nothing, since the full write below alone accounts for
    // the 32 files counted.
    EXPECT_EQ(gba_eeprom8k_write(0, data.data(), 511), 0);
    // 8192 bytes are 16 units of 512, each sent as two 256-byte files with command 0x0F at 256 x
    // k: 32 files.
    EXPECT_EQ(gba_eeprom8k_write(0, data.data(), 8192), 8192);
    const auto sent = newFiles();
    ASSERT_EQ(sent.size(), 32u);
    for (size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k][0][2], 0x0F);
        EXPECT_EQ(le_field(sent[k][0], 4, 4), 256 * k);
    }
    EXPECT_EQ(cart.save(), data);
}

// A part unit at the end is filled from the chip, so the bytes after the data keep their value.
TEST_F(GbaCommands, Eeprom8KWriteCompletesAPartUnitFromTheChip)
{
    GbaCartridge &cart = insert(GbaSaveKind::Eeprom8K);
    const std::vector<uint8_t> before = cart.save();
    std::vector<uint8_t> data(1000, 0xC4); // exactly the caller's bytes
    // From 0x400, one full unit covers 0x400-0x5FF. The unit at 0x600 is then read back and the
    // remaining 1000 - 512 = 488 bytes are merged in, so from 0x600 + 488 = 0x7E8 on the chip
    // keeps its bytes.
    EXPECT_EQ(gba_eeprom8k_write(0x400, data.data(), uint32_t(data.size())), 1000);
    const auto sent = newFiles();
    // Two files per unit and one read-back make 2 + 1 + 2.
    ASSERT_EQ(sent.size(), 5u); // a unit, the read-back, the part unit
    // The read-back is an EEPROM 8K read, command 0x0D, of 512 bytes at 0x600.
    EXPECT_EQ(sent[2][0][2], 0x0D);
    EXPECT_EQ(le_field(sent[2][0], 4, 4), 0x600u);
    EXPECT_EQ(le_field(sent[2][0], 8, 2), 512u);
    EXPECT_TRUE(std::all_of(cart.save().begin() + 0x400, cart.save().begin() + 0x400 + 1000, [](uint8_t b) { return b == 0xC4; }));
    EXPECT_TRUE(std::equal(cart.save().begin() + 0x400 + 1000, cart.save().end(), before.begin() + 0x400 + 1000));
    EXPECT_TRUE(std::equal(cart.save().begin(), cart.save().begin() + 0x400, before.begin()));

    // Without the read-back the part unit is not written.
    failStatusReadsAfter(0);
    // With no status read allowed, only the first full unit of 512 bytes goes out.
    EXPECT_EQ(gba_eeprom8k_write(0, data.data(), uint32_t(data.size())), 512);
}

TEST_F(GbaCommands, EepromReadIsOneRequestForTheWholeLength)
{
    GbaCartridge &cart = insert(GbaSaveKind::Eeprom8K);
    std::vector<uint8_t> buffer(8192);
    // The whole 8192 bytes take one request with command 0x0D, the length in bytes 8-9.
    EXPECT_EQ(gba_eeprom8k_read(0, buffer.data(), 8192), 8192);
    const auto sent = newFiles();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0][2], 0x0D);
    EXPECT_EQ(le_field(sent[0][0], 4, 4), 0u);
    EXPECT_EQ(le_field(sent[0][0], 8, 2), 8192u);
    EXPECT_EQ(buffer, cart.save());

    insert(GbaSaveKind::Eeprom512);
    std::vector<uint8_t> small(512);
    // The EEPROM 512 reader uses command 0x0C and sends 0x10040 as 0x40.
    EXPECT_EQ(gba_eeprom512_read(0x10040, small.data(), 512), 512);
    EXPECT_EQ(newFiles()[0][0][2], 0x0C);
    EXPECT_EQ(le_field(newFiles()[0][0], 4, 4), 0x40u);
}

// The status file and "DUMP.ROM" still hold the previous request's reply, which must not be taken
// for the answer to one that never went out.
TEST_F(GbaCommands, ReadsWhoseRequestCannotBeSentDeliverNothing)
{
    struct Case {
        const char *name;
        GbaSaveKind chip;
        CartReadFn reader;
        uint32_t length;
    } cases[] = {
        {"eeprom512", GbaSaveKind::Eeprom512, gba_eeprom512_read, 512},
        {"eeprom8k", GbaSaveKind::Eeprom8K, gba_eeprom8k_read, 4096},
        {"rom by command", GbaSaveKind::None, gba_read_by_command, 4096},
    };
    // Each reader first succeeds so the board holds a reply; its next request, for another range,
    // is refused and must report 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        insert(c.chip);
        slot.setGbaDirectRomReads(false);
        std::vector<uint8_t> buffer(c.length);
        ASSERT_EQ(c.reader(0, buffer.data(), c.length), int32_t(c.length));
        refuseNextCommandFiles(1);
        EXPECT_EQ(c.reader(int32_t(c.length), buffer.data(), c.length), 0);
        EXPECT_EQ(c.reader(int32_t(c.length), buffer.data(), c.length), int32_t(c.length)); // the board is back
    }
}

TEST_F(GbaCommands, RomReadBySetupCommandReadsFromOffsetZero)
{
    insert(GbaSaveKind::None);
    slot.setGbaDirectRomReads(false);
    std::vector<uint8_t> buffer(1024);
    // The request is command 0x06 with the address in bytes 4-7 and zero in bytes 8-11, and the
    // reply matches the ROM from 0x1234.
    EXPECT_EQ(gba_read_by_command(0x1234, buffer.data(), 1024), 1024);
    const auto sent = newFiles();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0][2], 0x06);
    EXPECT_EQ(le_field(sent[0][0], 4, 4), 0x1234u);
    EXPECT_EQ(le_field(sent[0][0], 8, 4), 0u);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], slot.gba()->romByte(uint32_t(0x1234 + i))) << i;
}

TEST_F(GbaCommands, FlashEraseIsOneBareBlock)
{
    insert(GbaSaveKind::Flash64K);
    // Erasing flash is one bare block 03:07, reported as its 512 bytes.
    EXPECT_EQ(gba_flash_erase(), 512);
    const auto sent = newFiles();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(bare_block(sent[0][0], 0x03, 0x07));
}

} // namespace
