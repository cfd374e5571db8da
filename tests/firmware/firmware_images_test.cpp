// The built-in images and their checksum tables, and the checksums of erased pages.
#include "bootloader_commands.h"
#include "firmware_images.h"
#include "msc_transport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

// Computes a standard CRC-32 in one pass, starting from the initial value zlib returns for an
// empty buffer.
uint32_t zlib_crc32(const uint8_t *data, size_t length)
{
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
}

} // namespace

TEST(ErasedPageChecksums, KnownValues)
{
    const std::vector<uint8_t> ones(1024, 0xFF);
    const std::vector<uint8_t> zeros(1024, 0x00);
    EXPECT_EQ(zlib_crc32(ones.data(), ones.size()), kErasedPageCrc32Ones);
    EXPECT_EQ(zlib_crc32(zeros.data(), zeros.size()), kErasedPageCrc32Zeros);
    EXPECT_EQ(crc16_xmodem(ones.data(), ones.size()), kErasedPageCrc16Ones);
    // The literals pin the constants themselves, so changing a constant together with the code
    // that checks it still fails here.
    EXPECT_EQ(kErasedPageCrc32Ones, 0xB83AFFF4u);
    EXPECT_EQ(kErasedPageCrc32Zeros, 0xEFB5AF2Eu);
    EXPECT_EQ(kErasedPageCrc16Ones, 0xC084u);
}

TEST(FirmwareImages, SizesAndIdentity)
{
    EXPECT_EQ(sizeof pcb02FirmwareImage, 65536u);
    EXPECT_EQ(l072ImageKb, 28);
    EXPECT_STREQ(pcb02NewestLabel, "QRD_PCB02_FW310");
    EXPECT_EQ(l072NewestVersion, 20220207);
}

TEST(FirmwareImages, TablesHoldEachPagesChecksum)
{
    // Page `page` starts at `page * kFlashPageSize` in the image, and each table holds one entry
    // per page.
    for (int page = 0; page < kPcb02ImageKb; ++page) {
        const uint8_t *bytes = pcb02FirmwareImage + page * kFlashPageSize;
        EXPECT_EQ(pcb02PageCrc32[page], zlib_crc32(bytes, kFlashPageSize)) << "PCB02 page " << page;
        EXPECT_EQ(pcb02PageCrc16[page], crc16_xmodem(bytes, kFlashPageSize)) << "PCB02 page " << page;
        // An image page whose checksum equalled an erased page's could not be told apart from an
        // unwritten page.
        EXPECT_NE(pcb02PageCrc32[page], kErasedPageCrc32Ones);
        EXPECT_NE(pcb02PageCrc16[page], kErasedPageCrc16Ones);
    }
    for (int page = 0; page < l072ImageKb; ++page) {
        const uint8_t *bytes = l072FirmwareImage + page * kFlashPageSize;
        EXPECT_EQ(l072PageCrc32[page], zlib_crc32(bytes, kFlashPageSize)) << "L072 page " << page;
        // The L072 table is checked against an erased page of zeros and the PCB02 tables against
        // an erased page of 0xFF, and only the PCB02 image has a CRC-16 table.
        EXPECT_NE(l072PageCrc32[page], kErasedPageCrc32Zeros);
    }
}
