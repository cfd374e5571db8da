// The simulator's cartridge models, which the mapper scripts and the e2e tests rely on to behave
// like the real cartridges.
#include "gb_cartridge.h"
#include "gba_cartridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Every 16 KiB bank starts with its own number (low byte, high byte).
std::vector<uint8_t> numbered_rom(uint32_t banks)
{
    // Each bank is 0x4000 bytes. Its first two bytes hold the bank number, low byte first, so bank
    // 0x134 starts with 0x34, 0x01.
    std::vector<uint8_t> rom(size_t(banks) * 0x4000, 0);
    for (uint32_t b = 0; b < banks; ++b) {
        rom[size_t(b) * 0x4000] = uint8_t(b);
        rom[size_t(b) * 0x4000 + 1] = uint8_t(b >> 8);
    }
    return rom;
}

uint32_t bank_at(GbCartridge &cart, uint16_t address)
{
    // Reads the two-byte bank number at address, low byte first, which gives the bank mapped there
    // when address starts a bank window.
    return cart.read(address) | cart.read(uint16_t(address + 1)) << 8;
}

struct ManualClock {
    // Time starts at the clock's zero and moves only when a test adds to now. clock() captures
    // this, so the ManualClock must outlive the cartridge that uses it.
    std::chrono::steady_clock::time_point now{};
    SimClock clock()
    {
        return [this] { return now; };
    }
};

struct BankCase {
    const char *kind;
    uint32_t banks;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint16_t address;
    uint32_t bank;
};

TEST(BoardsimGbCartridge, BankRegistersFollowTheMapper)
{
    // Worked cases: mbc1 with upper bits 1 and lower bits 2 gives 1 << 5 | 2 = 34. With mode 1 set
    // at 0x6000, the upper bits also apply to 0x0000, giving bank 32. mbc5 combines 0x34 with high
    // bit 1 into 0x134. Writing 9 on 8 banks wraps to 9 mod 8 = 1. huc1 masks 0x45 to six bits,
    // which gives 5.
    const BankCase cases[] = {
        {"rom", 2, {{0x2000, 5}}, 0x4000, 1},
        {"mbc1", 128, {}, 0x4000, 1},
        {"mbc1", 128, {{0x2000, 0}}, 0x4000, 1},
        {"mbc1", 128, {{0x2000, 0x1F}}, 0x4000, 31},
        {"mbc1", 128, {{0x2000, 0x20}}, 0x4000, 1}, // only 5 bits: 0x20 is 0, read as 1
        {"mbc1", 128, {{0x4000, 1}, {0x2000, 2}}, 0x4000, 34},
        {"mbc1", 128, {{0x4000, 1}}, 0x0000, 0},
        {"mbc1", 128, {{0x4000, 1}, {0x6000, 1}}, 0x0000, 32},
        {"mbc2", 16, {{0x2100, 5}}, 0x4000, 5},
        {"mbc2", 16, {{0x2000, 5}}, 0x4000, 1}, // address bit 8 clear: the RAM enable
        {"mbc3", 128, {{0x2000, 0x7F}}, 0x4000, 127},
        {"mbc3", 128, {{0x2000, 0}}, 0x4000, 1},
        {"mbc5", 512, {{0x2000, 0}}, 0x4000, 0},
        {"mbc5", 512, {{0x2000, 0x34}, {0x3000, 1}}, 0x4000, 0x134},
        {"mbc5", 512, {{0x3000, 1}, {0x2000, 0xFF}}, 0x4000, 0x1FF},
        {"mbc5", 8, {{0x2000, 9}}, 0x4000, 1}, // wraps at the ROM's size
        {"huc1", 64, {{0x3FFF, 0x3F}}, 0x4000, 63},
        {"huc1", 64, {{0x2000, 5}, {0x4000, 3}, {0x6000, 1}}, 0x4000, 5}, // RAM bank and 0x6000 leave it
        {"huc1", 64, {{0x2000, 0x45}}, 0x4000, 5},                        // six bits
    };
    for (const BankCase &c : cases) {
        // Every case gets 0x8000 bytes of RAM; only the ROM bank registers are checked.
        auto cart = make_gb_cartridge(c.kind, numbered_rom(c.banks), 0x8000);
        ASSERT_TRUE(cart) << c.kind;
        for (auto [address, value] : c.writes)
            cart->write(address, value);
        EXPECT_EQ(bank_at(*cart, c.address), c.bank) << c.kind << " after " << c.writes.size() << " writes";
    }
}

TEST(BoardsimGbCartridge, RamNeedsEnablingAndFollowsItsBank)
{
    // 0x20000 bytes of RAM are 16 banks of 0x2000. RAM is enabled by writing 0x0A to 0x0000 and
    // disabled by writing 0x00; while disabled, reads give 0xFF.
    auto cart = make_gb_cartridge("mbc5", numbered_rom(4), 0x20000);
    cart->write(0xA000, 0x11);
    EXPECT_EQ(cart->read(0xA000), 0xFF); // disabled at power-on
    cart->write(0x0000, 0x0A);
    cart->write(0x4000, 3);
    cart->write(0xA123, 0x5C);
    // With bank 3 chosen, 0xA123 lands at 3 * 0x2000 + 0x123 in the RAM array.
    EXPECT_EQ(cart->ram()[3 * 0x2000 + 0x123], 0x5C);
    cart->write(0x4000, 0);
    EXPECT_NE(cart->read(0xA123), 0x5C);
    cart->write(0x0000, 0x00);
    EXPECT_EQ(cart->read(0xA000), 0xFF);
    EXPECT_EQ(cart->read(0x9000), 0xFF); // nothing of the cartridge there
}

TEST(BoardsimGbCartridge, Mbc2KeepsHalfBytesAndMbc3LatchesItsClock)
{
    auto mbc2 = make_gb_cartridge("mbc2", numbered_rom(16), 0);
    mbc2->write(0x0000, 0x0A);
    mbc2->write(0xA005, 0x37);
    // Only the low half-byte is stored and the upper bits read as ones, so 0x37 reads back as
    // 0xF7.
    EXPECT_EQ(mbc2->read(0xA005), 0xF7);
    // 0xA205 reads the same cell as 0xA005 because 0x205 wraps modulo 0x200 to 5.
    EXPECT_EQ(mbc2->read(0xA205), 0xF7); // 512 half-bytes, echoed

    Mbc3Cartridge mbc3(numbered_rom(8), 0x8000);
    mbc3.write(0x0000, 0x0A);
    // 0x08 selects the clock's seconds register. The written 42 becomes readable only after the 0
    // then 1 sequence at 0x6000 latches it.
    mbc3.write(0x4000, 0x08);
    mbc3.write(0xA000, 42); // seconds
    EXPECT_EQ(mbc3.read(0xA000), 0);
    mbc3.write(0x6000, 0);
    mbc3.write(0x6000, 1);
    EXPECT_EQ(mbc3.read(0xA000), 42);
}

TEST(BoardsimGbCartridge, Huc1RamIsAlwaysOnUnlessTheInfraredPortIsChosen)
{
    auto cart = make_gb_cartridge("huc1", numbered_rom(4), 0x8000);
    cart->write(0xA001, 0x11); // no enable needed
    EXPECT_EQ(cart->ram()[1], 0x11);
    cart->write(0x4000, 2);
    cart->write(0xA001, 0x22);
    EXPECT_EQ(cart->ram()[2 * 0x2000 + 1], 0x22);
    // Writing 0x0E to 0x0000 swaps RAM for the infrared port. Writes there leave RAM unchanged,
    // and writing 0x00 brings RAM back.
    cart->write(0x0000, 0x0E);
    cart->write(0xA001, 0x33);
    EXPECT_EQ(cart->read(0xA001), 0xC0); // the infrared port: no light seen
    EXPECT_EQ(cart->ram()[2 * 0x2000 + 1], 0x22);
    cart->write(0x0000, 0x00);
    EXPECT_EQ(cart->read(0xA001), 0x22);
}

TEST(BoardsimGbFlash, CfiQueryAsTheProbeReadsIt)
{
    GbFlashCartridge cart(std::vector<uint8_t>(0x400000, 0x00), 0);
    // 0x98 at 0x00AA enters the query mode. Query characters sit on even addresses with zeros on
    // odd ones. 22 is the log2 of the size, and 2^22 bytes is 4 MiB. Writing 0xF0 returns to array
    // reads.
    cart.write(0x00AA, 0x98);
    EXPECT_EQ(cart.read(0x20), 'Q');
    EXPECT_EQ(cart.read(0x22), 'R');
    EXPECT_EQ(cart.read(0x24), 'Y');
    EXPECT_EQ(cart.read(0x21), 0);
    EXPECT_EQ(cart.read(0x4E), 22); // 4 MiB
    cart.write(0x0000, 0xF0);
    EXPECT_EQ(cart.read(0x20), 0x00);
}

TEST(BoardsimGbFlash, ChipEraseTakesItsTimeThenProgrammingClearsBits)
{
    ManualClock time;
    GbFlashCartridge cart(std::vector<uint8_t>(0x100000, 0x12), 0, time.clock());
    cart.chip().setChipEraseTime(std::chrono::milliseconds(800));
    // The erase uses the unlock addresses 0xAAA and 0x555; the byte program below uses the x8
    // ones.
    const std::pair<uint16_t, uint8_t> erase[] = {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x80},
                                                  {0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x10}};
    for (auto [address, value] : erase)
        cart.write(address, value);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(cart.read(0), 0xFF);
    // Reads don't advance time. At 799 ms the erase is still running; at 800 ms it is done and the
    // whole ROM, up to its last byte, reads 0xFF.
    time.now += std::chrono::milliseconds(799);
    EXPECT_NE(cart.read(0), 0xFF);
    time.now += std::chrono::milliseconds(1);
    EXPECT_EQ(cart.read(0), 0xFF);
    EXPECT_EQ(cart.rom()[0xFFFFF], 0xFF);

    // Byte program in bank 5 with the x8 unlock; the chip sees the banked address.
    cart.write(0x2000, 5);
    for (auto [address, value] : {std::pair<uint16_t, uint8_t>{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0xA0}, {0x4010, 0x3C}})
        cart.write(address, value);
    EXPECT_EQ(cart.rom()[5 * 0x4000 + 0x10], 0x3C);
    // Programming again can only clear bits.
    for (auto [address, value] : {std::pair<uint16_t, uint8_t>{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0xA0}, {0x4010, 0xC3}})
        cart.write(address, value);
    // Programming ANDs the new value into the cell, so 0x3C then 0xC3 leaves 0x3C & 0xC3 = 0x00.
    EXPECT_EQ(cart.rom()[5 * 0x4000 + 0x10], 0x00);
}

TEST(BoardsimGbaCartridge, OpenBusPastTheRomAndEepromWidth)
{
    GbaCartridge cart(std::vector<uint8_t>(0x100, 0x77), GbaSaveKind::Eeprom8K);
    EXPECT_EQ(cart.romByte(0xFF), 0x77);
    // Past the 0x100-byte ROM, reads return the halfword index of the address. 0x2468 / 2 =
    // 0x1234, with the low byte at the even address and the high byte at the odd one.
    EXPECT_EQ(cart.romByte(0x2468), 0x34); // halfword 0x1234
    EXPECT_EQ(cart.romByte(0x2469), 0x12);

    const uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[8] = {};
    // The 8K EEPROM takes 14 address bits, so a 6-bit request is refused. Block 1023 covers bytes
    // 8184 to 8191, which puts the last input byte, 8, at 8191.
    EXPECT_FALSE(cart.eepromWrite(6, 3, in));
    EXPECT_TRUE(cart.eepromWrite(14, 1023, in));
    EXPECT_TRUE(cart.eepromRead(14, 1023, out));
    EXPECT_EQ(0, std::memcmp(in, out, 8));
    EXPECT_EQ(cart.save()[8191], 8);
}

TEST(BoardsimGbaCartridge, Flash128KErasesAndSwitchesBanks)
{
    ManualClock time;
    GbaCartridge cart(std::vector<uint8_t>(0x100), GbaSaveKind::Flash128K, time.clock());
    // Each save-flash command is the unlock pair at 0x5555 and 0x2AAA followed by the command byte
    // at 0x5555.
    auto command = [&](uint8_t c) {
        cart.saveWrite(0x5555, 0xAA);
        cart.saveWrite(0x2AAA, 0x55);
        cart.saveWrite(0x5555, c);
    };
    EXPECT_EQ(cart.saveRead(0), 0x00); // holds an old save
    command(0x80);
    command(0x10);
    EXPECT_NE(cart.saveRead(0), 0xFF);
    // The 0x80 then 0x10 chip erase is still running right after the command and has finished once
    // one second has passed.
    time.now += std::chrono::seconds(1);
    EXPECT_EQ(cart.saveRead(0), 0xFF);

    command(0xB0);
    // 0xB0 followed by a write to 0x0000 picks the 64 KiB bank, so with bank 1 chosen the program
    // at 0x0010 lands at 0x10010.
    cart.saveWrite(0x0000, 1);
    command(0xA0);
    cart.saveWrite(0x0010, 0x42);
    EXPECT_EQ(cart.save()[0x10010], 0x42);
    EXPECT_EQ(cart.save()[0x00010], 0xFF);
    EXPECT_EQ(cart.saveRead(0x0010), 0x42);
    command(0xB0);
    cart.saveWrite(0x0000, 0);
    // Back in bank 0, offset 0x10 still shows the erased 0xFF.
    EXPECT_EQ(cart.saveRead(0x0010), 0xFF);
}

} // namespace
