// GBA cartridges on the FUSE-mounted simulator: ROM reads before and from firmware 310, every save
// chip written and read back, and the save readers when the board goes away in the middle.
#include "board_detection.h"
#include "cart_ops.h"
#include "cartridge_e2e.h"
#include "forwarding_platform.h"
#include "fuse_board.h"
#include "hid_transport.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One 256 KiB ROM pattern shared by the tests here.
const std::vector<uint8_t> kRom = cart_pattern(0x40000, 7);

class GbaCartridgeE2e : public FuseBoardTest {
protected:
    std::vector<std::string> simOptions() const override { return {"--erase-ms", "300"}; }

    void insert(const std::string &save)
    {
        ASSERT_EQ(board().control("set-gba-cart " + write_image(files, "gba.bin", kRom) + "," + save), "ok");
    }

    TempDir files;
};

// At FW309 without direct reads, detection must pick gba_read_by_command as the ROM reader. At
// FW310 with direct reads it must pick read_dump_at_address. Either reader must return 8 KiB at 0
// and at 0x21000 exactly as in the ROM.
TEST_F(GbaCartridgeE2e, RomReadsBeforeAndFrom310)
{
    insert("none");
    struct Case {
        const char *label;
        const char *direct;
        CartReadFn reader;
    };
    const Case cases[] = {
        {"QRD_PCB02_FW309", "0", gba_read_by_command},
        {"QRD_PCB02_FW310", "1", read_dump_at_address},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(board().control(std::string("set-label ") + c.label), "ok");
        ASSERT_EQ(board().control(std::string("set-gba-direct-reads ") + c.direct), "ok");
        ASSERT_TRUE(detect_device());
        ASSERT_EQ(gba_mode_init(), 512);
        EXPECT_EQ(cartOps.gbaRomRead, c.reader) << c.label;
        for (int32_t address : {0x0000, 0x21000}) {
            std::vector<uint8_t> got(0x2000);
            ASSERT_EQ(cartOps.gbaRomRead(address, got.data(), uint32_t(got.size())), 0x2000) << c.label;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), kRom.begin() + address)) << c.label << " at " << address;
        }
    }
}

TEST_F(GbaCartridgeE2e, EverySaveChipReadsBackWhatWasWritten)
{
    struct Case {
        const char *chip;
        GbaSaveHandlerSet set;
        uint32_t size;
        bool flash;
    };
    const Case cases[] = {
        {"sram", SAVE_SRAM, 0x8000, false},
        {"flash64k", SAVE_FLASH_64K, 0x10000, true},
        {"flash128k", SAVE_FLASH_128K, 0x20000, true},
        {"eeprom512", SAVE_EEPROM_512, 512, false},
        {"eeprom8k", SAVE_EEPROM_8K, 0x2000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        insert(c.chip);
        ASSERT_TRUE(detect_device());
        ASSERT_EQ(gba_mode_init(), 512);
        gba_select_save_handlers(c.set);
        // Polling ends when the first byte reads 0xFF, which the write needs on a flash save.
        if (c.flash) {
            // As the worker does before a flash save write: erase, then poll through the SRAM reader.
            gba_flash_erase();
            uint8_t poll[10] = {};
            ASSERT_TRUE(wait_for([&] { return gba_sram_read(0, poll, sizeof poll) == 10 && poll[0] == 0xFF; }));
        }
        // The size is the seed, so each chip gets its own pattern and data left from an earlier
        // case would not match.
        const std::vector<uint8_t> save = cart_pattern(c.size, c.size);
        std::vector<uint8_t> data = save;
        // Only a positive result is required of the write, while the read must return the full
        // size.
        EXPECT_GT(cartOps.gbaSaveWrite(0, data.data(), c.size), 0);
        std::vector<uint8_t> got(c.size);
        EXPECT_EQ(cartOps.gbaSaveRead(0, got.data(), c.size), int32_t(c.size));
        EXPECT_EQ(got, save);
    }
}

// Hands every call to the Linux platform, but takes the simulator away just before the status-file
// read number `readsBeforeUnmount` + 1.
class UnmountMidRead : public ForwardingPlatform {
public:
    // With readsBeforeUnmount at 2, the given function runs just before the third status-file read
    // is forwarded.
    UnmountMidRead(Platform &real, int readsBeforeUnmount, std::function<void()> unmount)
        : ForwardingPlatform(real), left_(readsBeforeUnmount), unmount_(std::move(unmount))
    {
    }
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override
    {
        // The post-decrement lets readsBeforeUnmount reads through and unmounts on the next. After
        // that left_ is negative and never 0 again, so unmount_ runs once. The triggering read is
        // still forwarded, to a simulator that is gone.
        if (path.size() >= 12 && path.compare(path.size() - 12, 12, "KLOMAPSY.DMP") == 0 && left_-- == 0)
            unmount_();
        return real_.readUncached(path, offset, buffer, length, volume);
    }

private:
    int left_;
    std::function<void()> unmount_;
};

// Each reader gets a fresh platform, HID backend, device info and simulator. Without FUSE the test
// is reported as unusable and ends.
TEST(GbaSaveReadE2e, UnmountedMidReadTheReadersReportFailure)
{
    TempDir files;
    const std::string rom = write_image(files, "gba.bin", kRom);
    for (CartReadFn reader : {gba_sram_read, gba_flash64k_read, gba_flash128k_read}) {
        set_platform(nullptr);
        hid_set_backend(nullptr);
        deviceInfo = DeviceInfo();
        auto board = std::make_unique<FuseBoard>(std::vector<std::string>{"--gba-cart", rom + ",sram"});
        if (!board->mounted()) {
            report_unusable_fuse(*board);
            return;
        }
        // Points the drive search at this simulator's mount root for the iteration.
        ScopedEnv drives("MORQUIL_EXTRA_DRIVES", board->root());
        ASSERT_TRUE(detect_device());
        ASSERT_EQ(gba_mode_init(), 512);

        UnmountMidRead gate(platform(), 2, [&board] { board.reset(); });
        set_platform(&gate);
        std::vector<uint8_t> buffer(0x8000);
        // Two 4096-byte reads succeed before the unmount, so the reader must report those 8192
        // bytes rather than the 0x8000 asked for.
        EXPECT_EQ(reader(0, buffer.data(), 0x8000), 2 * 4096);
        ASSERT_FALSE(board);
        // Once gone, nothing reads as success.
        EXPECT_EQ(reader(0, buffer.data(), 0x8000), 0);
        EXPECT_EQ(gba_eeprom8k_read(0, buffer.data(), 0x2000), 0);
        EXPECT_EQ(read_dump_at_address(0, buffer.data(), 0x1000), 0);
        EXPECT_EQ(gba_read_by_command(0, buffer.data(), 0x1000), 0);
        // The platform pointer is cleared before gate, a local of this iteration, is destroyed.
        set_platform(nullptr);
        deviceInfo = DeviceInfo();
    }
}

} // namespace
