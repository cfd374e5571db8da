/*
 * Runs the GBA header decoder over the ROM's bytes and copies the decoded fields into the answer;
 * header is true only when the decoder returns 1.
 */
#include "gba_list_lookup.h"

#include "gba_header.h"

GbaListAnswer gba_list_answer(const std::vector<uint8_t> &rom)
{
    GbaCartInfo info;
    GbaListAnswer answer;
    answer.header = decode_gba_header(rom.data(), &info) == 1;
    answer.title = info.title;
    answer.year = info.year;
    answer.publisher = info.publisher;
    answer.romSize = info.romSize;
    answer.ramSize = info.ramSize;
    answer.ramType = info.ramType;
    return answer;
}
