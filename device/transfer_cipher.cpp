#include "transfer_cipher.h"

#include <nettle/blowfish.h>

#include <cstring>

BlowfishSchedule transferCipher{};

namespace {

constexpr int kRounds = 16;

uint32_t feistel(const BlowfishSchedule &schedule, uint32_t x)
{
    return ((schedule.s[0][x >> 24] + schedule.s[1][(x >> 16) & 0xFF]) ^ schedule.s[2][(x >> 8) & 0xFF])
           + schedule.s[3][x & 0xFF];
}

uint32_t load_le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store_le32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Whole 8-byte blocks only: a trailing part block of 1 to 7 bytes is left as it is, so nothing past
// `length` is read or written.
template <typename BlockFn>
void for_each_block(uint8_t *buffer, uint32_t length, BlockFn cipher)
{
    for (uint32_t offset = 0; length - offset >= 8; offset += 8) {
        uint32_t left = load_le32(buffer + offset);
        uint32_t right = load_le32(buffer + offset + 4);
        cipher(transferCipher, left, right);
        store_le32(buffer + offset, left);
        store_le32(buffer + offset + 4, right);
    }
}

} // namespace

void blowfish_init(BlowfishSchedule &schedule, const uint8_t *key, unsigned keyLength)
{
    if (keyLength == 0)
        return;
    // Nettle runs the published key schedule; its context keeps S before P, ours P before S.
    // Its weak-key verdict is of no use here: the board id is whatever the board says it is.
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, keyLength, key);
    std::memcpy(schedule.p, ctx.p, sizeof schedule.p);
    std::memcpy(schedule.s, ctx.s, sizeof schedule.s);
}

void blowfish_encrypt_block(const BlowfishSchedule &schedule, uint32_t &left, uint32_t &right)
{
    uint32_t l = left, r = right;
    for (int i = 0; i < kRounds; i += 2) {
        l ^= schedule.p[i];
        r ^= feistel(schedule, l);
        r ^= schedule.p[i + 1];
        l ^= feistel(schedule, r);
    }
    left = r ^ schedule.p[kRounds + 1];
    right = l ^ schedule.p[kRounds];
}

void blowfish_decrypt_block(const BlowfishSchedule &schedule, uint32_t &left, uint32_t &right)
{
    uint32_t l = left, r = right;
    for (int i = kRounds + 1; i > 1; i -= 2) {
        l ^= schedule.p[i];
        r ^= feistel(schedule, l);
        r ^= schedule.p[i - 1];
        l ^= feistel(schedule, r);
    }
    left = r ^ schedule.p[0];
    right = l ^ schedule.p[1];
}

void set_transfer_key(const uint8_t *key)
{
    blowfish_init(transferCipher, key, 8);
}

void blowfish_encrypt_buffer(uint8_t *buffer, uint32_t length)
{
    for_each_block(buffer, length, blowfish_encrypt_block);
}

void blowfish_decrypt_buffer(uint8_t *buffer, uint32_t length)
{
    for_each_block(buffer, length, blowfish_decrypt_block);
}
