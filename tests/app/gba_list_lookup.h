// The built-in list's answer for a GBA ROM, for tests that also need the simulator's cartridge
// headers (both name a different type GbaSaveKind, so they can't share a file).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct GbaListAnswer {
    bool header = false; // the logo matched
    QString title, year, publisher;
    int32_t romSize = 0, ramSize = 0, ramType = 0;
};

GbaListAnswer gba_list_answer(const std::vector<uint8_t> &rom);
