/*
 * Tests the Blowfish key schedule, its single-block routines and the buffer routines built on
 * them, using known answers and round trips. The block routines take an explicit
 * `BlowfishSchedule`. The buffer routines use the global `transferCipher`, which
 * `set_transfer_key` fills, so every buffer test keys it first, and these tests share that global
 * state.
 */
#include "transfer_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

using Bytes8 = std::array<uint8_t, 8>;

// Eric Young's published Blowfish ECB vectors: key, plaintext, ciphertext, halves big-endian.
struct KnownAnswer {
    // Each 64-bit block is given as two 32-bit halves.
    Bytes8 key;
    uint32_t plainLeft, plainRight;
    uint32_t cipherLeft, cipherRight;
};

const KnownAnswer kVectors[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, 0x00000000, 0x00000000, 0x4EF99745, 0x6198DD78},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
    {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, 0x11111111, 0x11111111, 0x61F9C380, 0x2281B096},
    {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}, 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
};

// Least significant byte first, so 0x01234567 becomes 67 45 23 01.
void put_le32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Compares raw bytes, so two schedules match only if every stored word is equal.
bool same_schedule(const BlowfishSchedule &a, const BlowfishSchedule &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TransferCipher, EncryptBlockGivesThePublishedCiphertext)
{
    auto schedule = std::make_unique<BlowfishSchedule>();
    for (const KnownAnswer &v : kVectors) {
        // The key length, 8 bytes, is passed explicitly here, while `set_transfer_key` takes none.
        blowfish_init(*schedule, v.key.data(), 8);
        uint32_t left = v.plainLeft, right = v.plainRight;
        blowfish_encrypt_block(*schedule, left, right);
        EXPECT_EQ(left, v.cipherLeft);
        EXPECT_EQ(right, v.cipherRight);
        // Deciphering with the same schedule must restore both halves.
        blowfish_decrypt_block(*schedule, left, right);
        EXPECT_EQ(left, v.plainLeft);
        EXPECT_EQ(right, v.plainRight);
    }
}

// The buffer routines read each half little-endian: the published bytes match with every
// 4-byte group reversed, which is exactly the halves stored little-endian.
TEST(TransferCipher, EncryptBufferTakesHalvesLittleEndian)
{
    for (const KnownAnswer &v : kVectors) {
        set_transfer_key(v.key.data());
        uint8_t buffer[16];
        put_le32(buffer, v.plainLeft);
        put_le32(buffer + 4, v.plainRight);
        // Guard bytes past the 8-byte length show that only the given length is touched.
        std::memset(buffer + 8, 0xA5, 8);
        blowfish_encrypt_buffer(buffer, 8);
        uint8_t expected[8];
        put_le32(expected, v.cipherLeft);
        put_le32(expected + 4, v.cipherRight);
        EXPECT_EQ(0, std::memcmp(buffer, expected, 8));
        EXPECT_TRUE(std::all_of(buffer + 8, buffer + 16, [](uint8_t b) { return b == 0xA5; }));
    }
}

TEST(TransferCipher, DecryptUndoesEncryptOverSeveralBlocks)
{
    const uint8_t key[8] = {0x3C, 0x91, 0x00, 0x7E, 0xD2, 0x15, 0x88, 0x40};
    set_transfer_key(key);
    uint8_t data[24];
    for (unsigned i = 0; i < sizeof data; ++i)
        data[i] = uint8_t(i * 37 + 5);
    uint8_t original[sizeof data];
    std::memcpy(original, data, sizeof data);

    blowfish_encrypt_buffer(data, sizeof data);
    // ECB: three blocks enciphered independently, none left in the clear.
    for (unsigned block = 0; block < 3; ++block)
        EXPECT_NE(0, std::memcmp(data + 8 * block, original + 8 * block, 8));
    // Running over the same three blocks in place must give back the original 24 bytes.
    blowfish_decrypt_buffer(data, sizeof data);
    EXPECT_EQ(0, std::memcmp(data, original, sizeof data));
}

TEST(TransferCipher, RekeyingReplacesTheScheduleWholly)
{
    const uint8_t keyA[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t keyB[8] = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};
    auto first = std::make_unique<BlowfishSchedule>();
    set_transfer_key(keyA);
    *first = transferCipher;
    set_transfer_key(keyB);
    // A different key must change the schedule's bytes.
    EXPECT_FALSE(same_schedule(*first, transferCipher));
    set_transfer_key(keyA);
    // Keying with A again reproduces A's schedule exactly, so nothing from key B remains.
    EXPECT_TRUE(same_schedule(*first, transferCipher));
}

TEST(TransferCipher, ZeroLengthAndPartBlocksAreLeftAlone)
{
    const uint8_t key[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    set_transfer_key(key);
    uint8_t buffer[13];
    for (unsigned i = 0; i < sizeof buffer; ++i)
        buffer[i] = uint8_t(0x40 + i);
    uint8_t original[sizeof buffer];
    std::memcpy(original, buffer, sizeof buffer);

    // A length of zero changes no byte.
    blowfish_encrypt_buffer(buffer, 0);
    EXPECT_EQ(0, std::memcmp(buffer, original, sizeof buffer));

    // 12 bytes: one whole block enciphered, bytes 8-11 and the byte past the length untouched.
    blowfish_encrypt_buffer(buffer, 12);
    EXPECT_NE(0, std::memcmp(buffer, original, 8));
    // Five bytes, offsets 8 through 12, compare equal: the partial tail and the byte past the
    // length.
    EXPECT_EQ(0, std::memcmp(buffer + 8, original + 8, 5));
}

} // namespace
