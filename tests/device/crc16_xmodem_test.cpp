/*
 * Checks crc16_xmodem against fixed results: ASCII digits 1 to 9 give 0x31C3, and a 1024-byte page
 * of 0xFF gives 0xC084.
 */
#include "msc_transport.h"

#include <gtest/gtest.h>

TEST(Crc16Xmodem, CheckValueOfTheNineDigits)
{
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16_xmodem(digits, sizeof digits), 0x31C3);
}

TEST(Crc16Xmodem, PageOfErasedFlash)
{
    uint8_t page[1024];
    std::fill(std::begin(page), std::end(page), 0xFF);
    EXPECT_EQ(crc16_xmodem(page, sizeof page), 0xC084);
}
