// Blowfish keyed with the board id: the first 8 bytes of every GB ROM-write chunk travel enciphered.
#pragma once

#include <cstdint>

struct BlowfishSchedule {
    uint32_t p[18];
    uint32_t s[4][256];
};

extern BlowfishSchedule transferCipher;

void blowfish_init(BlowfishSchedule &schedule, const uint8_t *key, unsigned keyLength);
void blowfish_encrypt_block(const BlowfishSchedule &schedule, uint32_t &left, uint32_t &right);
void blowfish_decrypt_block(const BlowfishSchedule &schedule, uint32_t &left, uint32_t &right);

void set_transfer_key(const uint8_t *key);
// In place, 8-byte blocks with little-endian halves (ECB); a trailing part block of 1 to 7 bytes is
// left as it is.
void blowfish_encrypt_buffer(uint8_t *buffer, uint32_t length);
void blowfish_decrypt_buffer(uint8_t *buffer, uint32_t length);
