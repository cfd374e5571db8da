/*
 * Drives the GB-mode cartridge commands against the simulated board of CartBoardFixture and checks
 * the command files they leave behind. Each write call is expected to produce one file of 512-byte
 * blocks, read back through files(), fileCount() and le_field(). In these blocks, byte 1 holds the
 * command class and byte 2 the command. For writes, bytes 3-4 hold a little-endian address, bytes
 * 5-6 a length, and the data starts at byte 7. ROM writes encipher the first 8 bytes of each
 * chunk, while RAM writes and write lists go in the clear. Failures are staged with
 * refuseNextCommandFiles(), unplug() and board.setShortCommand(), and mode init is judged by the
 * function pointers it leaves in cartOps.
 */
#include "cart_board_fixture.h"
#include "transfer_cipher.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

// Adds a fixed transfer key to the board fixture's set-up, so every ROM-write test deciphers its
// block heads from the same starting key.
class GbCommands : public CartBoardFixture {
protected:
    void SetUp() override
    {
        CartBoardFixture::SetUp();
        const uint8_t key[8] = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};
        set_transfer_key(key);
    }

    // Bytes 0..n-1 counting up from `seed`, in an allocation of exactly n bytes.
    static std::unique_ptr<uint8_t[]> pattern(size_t n, uint8_t seed = 1)
    {
        // An allocation of exactly n bytes leaves no slack, so any read past the caller's length
        // falls outside it.
        std::unique_ptr<uint8_t[]> data(new uint8_t[n]);
        // The values wrap modulo 256: with seed 1, byte 37 is 1 + 259 = 260, stored as 4.
        for (size_t i = 0; i < n; ++i)
            data[i] = uint8_t(seed + i * 7);
        return data;
    }
};

// 1000 bytes from 0x4000 go out in one file as chunks of at most 480 bytes: 480 at 0x4000, 480 at
// 0x4000 + 0x1E0 = 0x41E0, and the remaining 40 at 0x43C0.
TEST_F(GbCommands, RomWriteCutsEnciphersAndLeavesTheDataAsItWas)
{
    const size_t length = 1000;
    auto data = pattern(length);
    // An identical copy to compare against, because the data buffer itself is checked at the end
    // for being left unchanged.
    auto original = pattern(length);

    // The result counts data bytes, 1000, not the 3 x 512 block bytes.
    ASSERT_EQ(gb_rom_write_0e(0x4000, data.get(), length), 1000);
    ASSERT_EQ(fileCount(), 1u);
    const auto blocks = files()[0];
    ASSERT_EQ(blocks.size(), 3u);
    const uint32_t addresses[] = {0x4000, 0x41E0, 0x43C0};
    const uint32_t lengths[] = {480, 480, 40};
    for (size_t k = 0; k < 3; ++k) {
        const auto &block = blocks[k];
        EXPECT_EQ(block[1], 0x02);
        EXPECT_EQ(block[2], 0x0E);
        EXPECT_EQ(le_field(block, 3, 2), addresses[k]);
        EXPECT_EQ(le_field(block, 5, 2), lengths[k]);
        // Chunk k starts 480 x k bytes into the data.
        const uint8_t *chunk = original.get() + 480 * k;
        // Bytes 0-7 enciphered with the transfer key, the rest in the clear, then zeros.
        uint8_t head[8];
        std::memcpy(head, block.data() + 7, 8);
        // A head sent in the clear would fail here, before the decipher check.
        EXPECT_NE(0, std::memcmp(head, chunk, 8));
        blowfish_decrypt_buffer(head, 8);
        EXPECT_EQ(0, std::memcmp(head, chunk, 8)) << "block " << k;
        EXPECT_EQ(0, std::memcmp(block.data() + 15, chunk + 8, lengths[k] - 8));
        // From the end of the data up to byte 509 the block is zero; bytes 510-511 are not
        // checked.
        EXPECT_TRUE(std::all_of(block.begin() + 7 + lengths[k], block.begin() + 510, [](uint8_t b) { return b == 0; }));
    }
    // The caller's buffer comes back unchanged, so the enciphering cannot have been done in the
    // caller's memory.
    EXPECT_EQ(0, std::memcmp(data.get(), original.get(), length));
}

TEST_F(GbCommands, ChunkingAndAddressWrap)
{
    struct Case {
        int32_t address;
        uint32_t length;
        std::vector<uint32_t> addresses;
        std::vector<uint32_t> lengths;
    };
    // 488 bytes leave an 8-byte tail chunk; 0xFF00 + 0x1E0 = 0x100E0 wraps to 0x00E0 in the 16-bit
    // address field; 0x12345 is sent as 0x2345.
    const Case cases[] = {
        {0x4000, 480, {0x4000}, {480}},
        {0x4000, 488, {0x4000, 0x41E0}, {480, 8}},
        {0xFF00, 960, {0xFF00, 0x00E0}, {480, 480}},
        {0x12345, 10, {0x2345}, {10}},
    };
    for (const Case &c : cases) {
        auto data = pattern(c.length);
        // Files recorded before this call are skipped, so files(before)[0] is this call's own
        // file.
        const size_t before = fileCount();
        EXPECT_EQ(gb_ram_write(c.address, data.get(), c.length), int32_t(c.length));
        ASSERT_EQ(fileCount(), before + 1);
        const auto blocks = files(before)[0];
        ASSERT_EQ(blocks.size(), c.addresses.size());
        uint32_t offset = 0;
        for (size_t k = 0; k < blocks.size(); ++k) {
            // RAM writes use command 0x0C.
            EXPECT_EQ(blocks[k][2], 0x0C);
            EXPECT_EQ(le_field(blocks[k], 3, 2), c.addresses[k]);
            EXPECT_EQ(le_field(blocks[k], 5, 2), c.lengths[k]);
            // RAM writes travel in the clear.
            EXPECT_EQ(0, std::memcmp(blocks[k].data() + 7, data.get() + offset, c.lengths[k]));
            offset += c.lengths[k];
        }
    }
}

// A chunk shorter than 8 bytes still carries 8 enciphered bytes: its own, padded with 0xFF.
TEST_F(GbCommands, ShortRomWriteChunkIsPaddedBeforeEnciphering)
{
    // 5 bytes make one short chunk, and 485 make a full 480-byte chunk plus a 5-byte one, so
    // either way the last block carries 5 bytes.
    for (uint32_t length : {5u, 485u}) {
        auto data = pattern(length, 0x30);
        const size_t before = fileCount();
        ASSERT_EQ(gb_rom_write_0f(0x4000, data.get(), length), int32_t(length));
        const auto last = files(before)[0].back();
        EXPECT_EQ(last[2], 0x0F);
        // The length field gives the 5 real bytes, not the 8 enciphered ones.
        EXPECT_EQ(le_field(last, 5, 2), 5u);
        uint8_t head[8];
        std::memcpy(head, last.data() + 7, 8);
        blowfish_decrypt_buffer(head, 8);
        const uint8_t *chunk = data.get() + length - 5;
        EXPECT_EQ(0, std::memcmp(head, chunk, 5));
        EXPECT_TRUE(std::all_of(head + 5, head + 8, [](uint8_t b) { return b == 0xFF; }));
        // Past the 8-byte head the block is zero, so the padding exists only inside the enciphered
        // head.
        EXPECT_TRUE(std::all_of(last.begin() + 15, last.begin() + 510, [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(GbCommands, WriteListSendsOneBlockPerEntryInOneFile)
{
    const int32_t addresses[] = {0x2000, 0x12345, 0x00AA};
    const int32_t values[] = {0x05, 0x1FF, 0x98};
    // Three entries give three 512-byte blocks, and here the result counts block bytes: 3 x 512 =
    // 1536.
    ASSERT_EQ(gb_write_list(addresses, values, 3), 1536);
    ASSERT_EQ(fileCount(), 1u);
    const auto blocks = files()[0];
    ASSERT_EQ(blocks.size(), 3u);
    // Only the low 16 bits of an address and the low 8 bits of a value are sent, so 0x12345 goes
    // as 0x2345 and 0x1FF as 0xFF.
    const uint32_t sentAddresses[] = {0x2000, 0x2345, 0x00AA};
    const uint8_t sentValues[] = {0x05, 0xFF, 0x98};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i][1], 0x02);
        EXPECT_EQ(blocks[i][2], 0x0D);
        EXPECT_EQ(le_field(blocks[i], 3, 2), sentAddresses[i]);
        // The value sits alone in byte 5, followed by zeros.
        EXPECT_EQ(blocks[i][5], sentValues[i]);
        EXPECT_TRUE(std::all_of(blocks[i].begin() + 6, blocks[i].begin() + 510, [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(GbCommands, WriteThatDoesNotReachTheBoardReportsNothing)
{
    // For each writer the first call meets a refused file and reports 0; the next call, once the
    // board takes files again, reports all 1000 bytes.
    for (CartWriteFn writer : {gb_ram_write, gb_rom_write_0e, gb_rom_write_0f}) {
        auto data = pattern(1000);
        refuseNextCommandFiles(1);
        EXPECT_EQ(writer(0x4000, data.get(), 1000), 0);
        EXPECT_EQ(writer(0x4000, data.get(), 1000), 1000);
    }
}

// Zero-length calls report 0, yet each still writes one empty file, so three files move the
// command counter to 3.
TEST_F(GbCommands, ZeroLengthStillWritesAnEmptyCommandFile)
{
    uint8_t byte = 0;
    const int32_t none = 0;
    EXPECT_EQ(gb_rom_write_0e(0x4000, &byte, 0), 0);
    EXPECT_EQ(gb_ram_write(0xA000, &byte, 0), 0);
    EXPECT_EQ(gb_write_list(&none, &none, 0), 0);
    ASSERT_EQ(fileCount(), 3u);
    for (const auto &file : files())
        EXPECT_TRUE(file.empty());
    EXPECT_EQ(deviceInfo.commandCounter, 3);
}

TEST_F(GbCommands, ModeInitSendsTwoFilesAndResetsTheRomWriteChoice)
{
    // Two one-block files go out, F0:02 then 02:01, yet the result is 512.
    ASSERT_EQ(gb_mode_init(), 512);
    ASSERT_EQ(fileCount(), 2u);
    EXPECT_TRUE(bare_block(files()[0][0], 0xF0, 0x02));
    EXPECT_TRUE(bare_block(files()[1][0], 0x02, 0x01));
    EXPECT_EQ(cartOps.gbRead, read_dump_at_address);
    EXPECT_EQ(cartOps.gbWriteList, gb_write_list);
    EXPECT_EQ(cartOps.gbRamWrite, gb_ram_write);

    // Selectors 1 and 2 choose gb_rom_write_0f and 0 chooses gb_rom_write_0e, and every
    // gb_mode_init puts gb_rom_write_0e back.
    EXPECT_EQ(gb_select_rom_write(1), 0);
    EXPECT_EQ(cartOps.gbRomWrite, gb_rom_write_0f);
    gb_mode_init();
    EXPECT_EQ(cartOps.gbRomWrite, gb_rom_write_0e);
    gb_select_rom_write(2);
    EXPECT_EQ(cartOps.gbRomWrite, gb_rom_write_0f);
    gb_select_rom_write(0);
    EXPECT_EQ(cartOps.gbRomWrite, gb_rom_write_0e);
}

TEST_F(GbCommands, ModeInitInstallsItsSlotsWhenTheBoardIsGone)
{
    // Unplugged, the init reports 0 but still installs every GB slot; the GBA save reader set
    // beforehand stays, and the GBA ROM reader is still null.
    unplug();
    cartOps.gbaSaveRead = gba_eeprom8k_read;
    EXPECT_EQ(gb_mode_init(), 0);
    EXPECT_EQ(cartOps.gbRead, read_dump_at_address);
    EXPECT_EQ(cartOps.gbWriteList, gb_write_list);
    EXPECT_EQ(cartOps.gbRamWrite, gb_ram_write);
    EXPECT_EQ(cartOps.gbRomWrite, gb_rom_write_0e);
    EXPECT_EQ(cartOps.gbaSaveRead, gba_eeprom8k_read); // the other mode's slots stay
    EXPECT_EQ(cartOps.gbaRomRead, nullptr);
}

// The board stays in the mode it was in when its mode switch did not arrive whole, so the mode init
// fails whichever of its two files the board took only in part; both files still go out.
TEST_F(GbCommands, ModeInitFailsWhenEitherFileWasTakenInPart)
{
    // Each row names a mode init and the one of its two files that the board takes only in part.
    struct Row {
        int32_t (*modeInit)();
        BoardModel::Command cut;
    };
    const Row rows[] = {
        {gb_mode_init, {0xF0, 0x02}},
        {gb_mode_init, {0x02, 0x01}},
        {gba_mode_init, {0xF0, 0x03}},
        {gba_mode_init, {0x03, 0x01}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(row.cut.commandClass) << ":" << int(row.cut.command));
        // The board takes only 256 bytes of the file with this class and command.
        board.setShortCommand(BoardModel::ShortCommand{row.cut, 256});
        const size_t before = fileCount();
        EXPECT_EQ(row.modeInit(), 0);
        EXPECT_EQ(fileCount(), before + 2);
    }
}

TEST_F(GbCommands, ReadsDumpRomAtTheBusAddress)
{
    std::vector<uint8_t> rom(0x8000);
    // iota puts each offset modulo 256 in its byte, so offset 0x4000 would hold 0x00; 0xE7 makes
    // the first byte read there distinctive.
    std::iota(rom.begin(), rom.end(), 0);
    rom[0x4000] = 0xE7;
    slot.insertGb(make_gb_cartridge("rom", rom, 0));
    // The init must succeed for cartOps.gbRead to point at read_dump_at_address.
    ASSERT_EQ(gb_mode_init(), 512);
    uint8_t buffer[16];
    EXPECT_EQ(cartOps.gbRead(0x4000, buffer, sizeof buffer), 16);
    EXPECT_EQ(0, std::memcmp(buffer, rom.data() + 0x4000, sizeof buffer));
    unplug();
    // Once unplugged, the same read delivers nothing and reports 0.
    EXPECT_EQ(cartOps.gbRead(0x4000, buffer, sizeof buffer), 0);
}

} // namespace
