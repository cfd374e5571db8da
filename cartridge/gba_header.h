// Decoding of the Game Boy Advance cartridge header and the built-in GBA game list.
#pragma once

#include <QString>
#include <cstdint>

// Kind of save memory; each value is also the row of the settings panel's save-type list.
enum GbaRamType : int32_t {
    SRAM = 0,
    FLASH = 1,
    EEP = 2,
};

struct GbaCartInfo {
    QString title;
    QString year;
    QString publisher;
    int32_t romSize = 0; // 0 while no list record has matched
    int32_t ramSize = 0;
    int32_t ramType = SRAM;
};

// One game of the list. Every field is UTF-8 text ending at its first zero byte and holds at
// least one zero byte.
struct GameListRecord {
    char title[140];
    char year[10];
    char publisher[30];
    char codes[40];       // four-letter game codes separated by ", ", e.g. "BPEE, BPEP"
    char romSizeText[10]; // decimal byte count
    char saveTypeText[20]; // e.g. "gba_eeprom_4k"; empty when unknown
};
static_assert(sizeof(GameListRecord) == 250, "GameListRecord is a 250-byte record");

// The list in its fixed order: a lookup takes the first record holding the game code.
extern const GameListRecord gbaGameList[];
extern const int gbaGameListCount;

struct GbaSaveKind {
    int32_t ramSize;
    int32_t ramType;
};

// Save size and kind named by a list record's save type text.
GbaSaveKind gba_save_kind(const QString &saveTypeText);

// Bytes of the header that the decoder reads, counted from cartridge address 0.
constexpr int GBA_HEADER_SIZE = 0xB0;

// `data` holds at least GBA_HEADER_SIZE bytes from cartridge address 0. Returns 0 when the
// logo doesn't match, leaving `info` untouched; else 1, with `info` filled from the first list
// record listing the whole four-character game code, or untouched when none does or the code is
// shorter.
int decode_gba_header(const uint8_t *data, GbaCartInfo *info);
