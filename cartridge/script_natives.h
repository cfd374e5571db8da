// The native functions through which a mapper script reaches the cartridge. Each returns 0 on
// success or the negative result of raising a script error; none of them throws. A board step that
// fails raises a text that names the native: a bus write or erase the board did not take, a read
// that delivered nothing (a read or write that fell short only marks the run).
#pragma once

#include <squirrel.h>

SQInteger gb_cpu_read_native(HSQUIRRELVM vm);   // cpu_read, GB: 16-bit address and length
SQInteger gba_cpu_read_native(HSQUIRRELVM vm);  // cpu_read, GBA: 32-bit address, length capped at 1 MiB
SQInteger cpu_write_native(HSQUIRRELVM vm);     // cpu_write: 1 to 8 (address, value) bus writes
SQInteger rom_flash_cfg_native(HSQUIRRELVM vm); // rom_flash_cfg: GB ROM-write command by bit 0
SQInteger rom_write_native(HSQUIRRELVM vm);     // rom_write, GB
SQInteger gb_ram_write_native(HSQUIRRELVM vm);  // ram_write, GB: address mapped into 0xA000-0xFFFF
SQInteger gba_ram_read_native(HSQUIRRELVM vm);  // ram_read, GBA
SQInteger gba_ram_write_native(HSQUIRRELVM vm); // ram_write, GBA
SQInteger ram_erase_native(HSQUIRRELVM vm);     // ram_erase: starts a GBA flash-save chip erase; fails when not sent

// Raised by a transfer native whose length is negative or would reach past the data buffer.
extern const SQChar *const kOutsideBufferError;
// Raised by every native once the worker was canceled.
extern const SQChar *const kCanceledError;
