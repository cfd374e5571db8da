#include "gba_header.h"

#include <QStringList>

#include <cstdlib>
#include <cstring>

const GameListRecord gbaGameList[] = {
#include "gba_game_list.inc"
};
const int gbaGameListCount = int(sizeof gbaGameList / sizeof gbaGameList[0]);

namespace {

const uint8_t gbaLogo[156] = {
    0x24, 0xFF, 0xAE, 0x51, 0x69, 0x9A, 0xA2, 0x21, 0x3D, 0x84, 0x82, 0x0A, 0x84, 0xE4, 0x09, 0xAD,
    0x11, 0x24, 0x8B, 0x98, 0xC0, 0x81, 0x7F, 0x21, 0xA3, 0x52, 0xBE, 0x19, 0x93, 0x09, 0xCE, 0x20,
    0x10, 0x46, 0x4A, 0x4A, 0xF8, 0x27, 0x31, 0xEC, 0x58, 0xC7, 0xE8, 0x33, 0x82, 0xE3, 0xCE, 0xBF,
    0x85, 0xF4, 0xDF, 0x94, 0xCE, 0x4B, 0x09, 0xC1, 0x94, 0x56, 0x8A, 0xC0, 0x13, 0x72, 0xA7, 0xFC,
    0x9F, 0x84, 0x4D, 0x73, 0xA3, 0xCA, 0x9A, 0x61, 0x58, 0x97, 0xA3, 0x27, 0xFC, 0x03, 0x98, 0x76,
    0x23, 0x1D, 0xC7, 0x61, 0x03, 0x04, 0xAE, 0x56, 0xBF, 0x38, 0x84, 0x00, 0x40, 0xA7, 0x0E, 0xFD,
    0xFF, 0x52, 0xFE, 0x03, 0x6F, 0x95, 0x30, 0xF1, 0x97, 0xFB, 0xC0, 0x85, 0x60, 0xD6, 0x80, 0x25,
    0xA9, 0x63, 0xBE, 0x03, 0x01, 0x4E, 0x38, 0xE2, 0xF9, 0xA2, 0x34, 0xFF, 0xBB, 0x3E, 0x03, 0x44,
    0x78, 0x00, 0x90, 0xCB, 0x88, 0x11, 0x3A, 0x94, 0x65, 0xC0, 0x7C, 0x63, 0x87, 0xF0, 0x3C, 0xAF,
    0xD6, 0x25, 0xE4, 0x8B, 0x38, 0x0A, 0xAC, 0x72, 0x21, 0xD4, 0xF8, 0x07,
};

constexpr int LOGO_OFFSET = 0x04;
constexpr int GAME_CODE_OFFSET = 0xAC;
constexpr int GAME_CODE_WIDTH = 4;

// Tested in this order, each by containment: the longer names must come before their prefixes.
struct SaveTypeRow {
    const char *text;
    GbaSaveKind kind;
};

const SaveTypeRow saveTypes[] = {
    {"gba_sram", {0x8000, SRAM}},
    {"gba_eeprom_4k", {0x200, EEP}},
    {"gba_eeprom_64k", {0x2000, EEP}},
    {"gba_eeprom", {0x200, EEP}},
    {"gba_flash_512", {0x10000, FLASH}},
    {"gba_flash_1m", {0x20000, FLASH}},
    {"gba_flash", {0x10000, FLASH}},
};

template <size_t N>
QString field_text(const char (&field)[N])
{
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

} // namespace

GbaSaveKind gba_save_kind(const QString &saveTypeText)
{
    for (const SaveTypeRow &row : saveTypes) {
        if (saveTypeText.contains(QLatin1String(row.text)))
            return row.kind;
    }
    return {0, SRAM};
}

int decode_gba_header(const uint8_t *data, GbaCartInfo *info)
{
    if (std::memcmp(data + LOGO_OFFSET, gbaLogo, sizeof gbaLogo) != 0)
        return 0;

    const char *codeBytes = reinterpret_cast<const char *>(data + GAME_CODE_OFFSET);
    // A code cut short by a zero byte (repros, homebrew; blank when the first byte is zero) names
    // no game: as part of a record's codes it would pick some unrelated game and its save type.
    if (strnlen(codeBytes, GAME_CODE_WIDTH) < GAME_CODE_WIDTH)
        return 1;
    const QString code = QString::fromUtf8(codeBytes, GAME_CODE_WIDTH);

    // The first record in list order that lists the whole code wins.
    for (const GameListRecord &record : gbaGameList) {
        if (!field_text(record.codes).split(QLatin1String(", ")).contains(code))
            continue;
        info->title = field_text(record.title);
        info->year = field_text(record.year);
        info->publisher = field_text(record.publisher);
        // A string literal initializer always leaves a zero byte in its field.
        const long romSize = std::strtol(record.romSizeText, nullptr, 10);
        info->romSize = int32_t(qBound<long>(INT32_MIN, romSize, INT32_MAX));
        const GbaSaveKind save = gba_save_kind(field_text(record.saveTypeText));
        info->ramSize = save.ramSize;
        info->ramType = save.ramType;
        break;
    }
    return 1;
}
