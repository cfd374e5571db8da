// Layout of the stand-in application images that this project builds in place of a firmware
// release. The simulated bootloader relies on it to tell a whole application from an erased or
// partly written one, and to learn the identity of the application that it starts.
#pragma once

#include "../bootloader_commands.h" // kAppAreaBase

#include <cstddef>
#include <cstdint>

namespace stand_in {

// Word 0: the initial stack pointer, inside RAM; word 1: the reset vector, inside the application.
constexpr uint32_t kRamBase = 0x20000000;
constexpr uint32_t kRamTop = 0x20005000;
constexpr uint32_t kResetOffset = 0x400;
// NUL-padded texts: the label the application reports, and its version as decimal digits.
constexpr size_t kLabelOffset = 0x200;
constexpr size_t kLabelSize = 32;
constexpr size_t kVersionOffset = 0x220;
constexpr size_t kVersionSize = 16;

} // namespace stand_in
