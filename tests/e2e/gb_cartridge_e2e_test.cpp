// GB cartridges on the FUSE-mounted simulator, through the GB handler table.
#include "board_detection.h"
#include "cart_ops.h"
#include "cartridge_e2e.h"
#include "fuse_board.h"
#include "transfer_cipher.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 300 ms erase time keeps a chip erase busy long enough for the flash test to see it unfinished.
class GbCartridgeE2e : public FuseBoardTest {
protected:
    std::vector<std::string> simOptions() const override
    {
        return {"--board-id", "A1B2C3D4E5F60718", "--erase-ms", "300"};
    }

    // Loads the ROM file as a cartridge of the given mapper kind and RAM size, then detects the
    // board and enters GB mode, which the tests expect to return 512.
    void insert(const std::string &kind, const std::vector<uint8_t> &rom, size_t ramSize)
    {
        const std::string path = write_image(files, "gb.bin", rom);
        ASSERT_EQ(board().control("set-gb-cart " + kind + "," + path + "," + std::to_string(ramSize)), "ok");
        ASSERT_TRUE(detect_device());
        ASSERT_EQ(gb_mode_init(), 512);
    }

    // Splits the pairs into the two parallel arrays gbWriteList takes. The tests expect 512 back
    // per pair, so six pairs give 3072.
    int32_t write(std::initializer_list<std::pair<int32_t, int32_t>> pairs)
    {
        std::vector<int32_t> addresses, values;
        for (auto [address, value] : pairs) {
            addresses.push_back(address);
            values.push_back(value);
        }
        return cartOps.gbWriteList(addresses.data(), values.data(), uint32_t(pairs.size()));
    }

    std::vector<uint8_t> read(int32_t address, uint32_t length)
    {
        std::vector<uint8_t> bytes(length);
        EXPECT_EQ(cartOps.gbRead(address, bytes.data(), length), int32_t(length));
        return bytes;
    }

    TempDir files;
};

// Writing 5 to 0x2000 selects bank 5, so 0x4000 shows ROM from 5 × 0x4000 and 0x7E00 shows the
// last 512 bytes of that bank. 0x0A at 0x0000 enables RAM and 0x4000 picks its bank, so returning
// to RAM bank 0 hides the save written to bank 1.
TEST_F(GbCartridgeE2e, RomAndRamAtBusAddresses)
{
    const std::vector<uint8_t> rom = cart_pattern(8 * 0x4000, 1);
    insert("mbc5", rom, 0x8000);

    EXPECT_EQ(read(0x0000, 0x4000), std::vector<uint8_t>(rom.begin(), rom.begin() + 0x4000));
    ASSERT_EQ(write({{0x2000, 5}}), 512);
    EXPECT_EQ(read(0x4000, 0x4000), std::vector<uint8_t>(rom.begin() + 5 * 0x4000, rom.begin() + 6 * 0x4000));
    EXPECT_EQ(read(0x7E00, 512), std::vector<uint8_t>(rom.begin() + 6 * 0x4000 - 512, rom.begin() + 6 * 0x4000));

    std::vector<uint8_t> save = cart_pattern(0x2000, 2);
    ASSERT_EQ(write({{0x0000, 0x0A}, {0x4000, 1}}), 1024);
    EXPECT_EQ(cartOps.gbRamWrite(0xA000, save.data(), uint32_t(save.size())), 0x2000);
    EXPECT_EQ(read(0xA000, 0x2000), save);
    ASSERT_EQ(write({{0x4000, 0}}), 512);
    EXPECT_NE(read(0xA000, 0x2000), save);
}

// The cartridge worker's flash sequence by hand: CFI probe, chip erase and its wait, then the
// image written bank by bank with both ROM-write commands and read back.
TEST_F(GbCartridgeE2e, FlashCartridgeProgrammedThroughRomWriteReadsBackTheImage)
{
    insert("flash", std::vector<uint8_t>(0x100000, 0x00), 0);

    // 0x98 at 0xAA enters the CFI query and 0xF0 returns to array reads. Read byte by byte, this
    // 16-bit chip puts 'Q', 'R', 'Y' and the log2 size code at doubled offsets.
    write({{0x00AA, 0x98}});
    std::vector<uint8_t> cfi = read(0, 128);
    write({{0x0000, 0xF0}});
    EXPECT_EQ(cfi[0x20], 'Q');
    EXPECT_EQ(cfi[0x22], 'R');
    EXPECT_EQ(cfi[0x24], 'Y');
    EXPECT_EQ(cfi[0x4E], 20); // 1 MiB

    // The six-write chip-erase command sequence, answered with 512 per write.
    ASSERT_EQ(write({{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x80}, {0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x10}}), 3072);
    uint8_t poll = 0;
    EXPECT_EQ(cartOps.gbRead(0, &poll, 1), 1);
    EXPECT_NE(poll, 0xFF); // still erasing
    ASSERT_TRUE(wait_for([&] { return cartOps.gbRead(0, &poll, 1) == 1 && poll == 0xFF; }));

    uint8_t key[16] = {};
    ASSERT_EQ(get_board_id(key, sizeof key), 8);
    set_transfer_key(key);

    // Three whole banks and 485 bytes: the last chunk holds 5 bytes.
    const std::vector<uint8_t> image = cart_pattern(3 * 0x4000 + 485, 3);
    std::vector<uint8_t> data = image;
    // Bank 0 is written at 0x0000, and later banks at 0x4000 after being selected, alternating
    // between the two ROM-write commands. The last bank, 3, gets min(0x4000, 0xC1E5 - 0xC000) =
    // 485 bytes.
    for (uint32_t bank = 0; bank * 0x4000 < data.size(); ++bank) {
        const uint32_t length = std::min<uint32_t>(0x4000, uint32_t(data.size()) - bank * 0x4000);
        gb_select_rom_write(int32_t(bank & 1));
        write({{0x2000, int32_t(bank)}});
        cartOps.gbRomWrite(bank == 0 ? 0x0000 : 0x4000, data.data() + bank * 0x4000, length);
    }
    EXPECT_EQ(data, image); // the caller's data comes back unchanged

    // Bank 3 is read whole: its bytes past the image must still read 0xFF from the erase.
    for (uint32_t bank = 0; bank < 4; ++bank) {
        write({{0x2000, int32_t(bank)}});
        const std::vector<uint8_t> got = read(0x4000, 0x4000);
        for (uint32_t i = 0; i < 0x4000; ++i) {
            const size_t at = bank * 0x4000 + i;
            ASSERT_EQ(got[i], at < image.size() ? image[at] : 0xFF) << "bank " << bank << " byte " << i;
        }
    }
}

} // namespace
