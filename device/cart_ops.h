// The handler table through which everything above the device link reaches cartridge memory,
// and the GB and GBA command sets that fill it.
#pragma once

#include <cstdint>

// Each returns a byte count; 0 means failure. Readers return the bytes delivered. Writers return the
// bytes of their data that reached the board: `length` when every command file of the call was
// written whole, fewer when one was not (a file counts only when written whole), so a result below
// `length` always means that part of the data never arrived. The write list returns the bytes of
// its command file (512 per entry).
using CartReadFn = int32_t (*)(int32_t address, uint8_t *buffer, uint32_t length);
using CartWriteFn = int32_t (*)(int32_t address, uint8_t *data, uint32_t length);
using CartWriteListFn = int32_t (*)(const int32_t *addresses, const int32_t *values, uint32_t count);

struct CartOps {
    CartReadFn gbRead = nullptr;
    CartWriteListFn gbWriteList = nullptr;
    CartWriteFn gbRamWrite = nullptr;
    CartWriteFn gbRomWrite = nullptr;
    CartReadFn gbaRomRead = nullptr;
    CartReadFn gbaSaveRead = nullptr;
    CartWriteFn gbaSaveWrite = nullptr;
};

extern CartOps cartOps;

// ---- GB (class 0x02) ----
// The mode inits (GB and GBA) send two command files, the mode switch and then the class INIT, and
// install the mode's slots whatever came of them. 512 when both files were sent, else 0.
int32_t gb_mode_init();
int32_t gb_select_rom_write(int32_t flag);
int32_t read_dump_at_address(int32_t address, uint8_t *buffer, uint32_t length);
int32_t gb_write_list(const int32_t *addresses, const int32_t *values, uint32_t count);
int32_t gb_ram_write(int32_t address, uint8_t *data, uint32_t length);
int32_t gb_rom_write_0e(int32_t address, uint8_t *data, uint32_t length);
int32_t gb_rom_write_0f(int32_t address, uint8_t *data, uint32_t length);

// ---- GBA (class 0x03) ----
enum GbaSaveHandlerSet : int32_t {
    SAVE_SRAM = 0,
    SAVE_FLASH_64K = 1,
    SAVE_FLASH_128K = 2,
    SAVE_EEPROM_512 = 3,
    SAVE_EEPROM_8K = 4,
};

int32_t gba_mode_init();
// Firmware version that a board label stands for (0 when no known prefix).
int32_t gba_version_from_label(const char *label);
// Installs the save reader and writer of `set`; any other value changes nothing. Returns 0.
int32_t gba_select_save_handlers(int32_t set);
// Starts the flash-save chip erase: 512 when the command was sent, else 0.
int32_t gba_flash_erase();
// Sends the read set-up for `address`, then reads "DUMP.ROM" from offset 0; 0 when the set-up could
// not be sent. The EEPROM readers likewise read nothing when their request could not be sent.
int32_t gba_read_by_command(int32_t address, uint8_t *buffer, uint32_t length);
// The SRAM and flash-save readers ask in requests of at most 4096 bytes and return the bytes
// delivered from the start: a request that could not be sent or read ends the read there.
int32_t gba_sram_read(int32_t address, uint8_t *buffer, uint32_t length);
int32_t gba_sram_write(int32_t address, uint8_t *data, uint32_t length);
int32_t gba_flash64k_read(int32_t address, uint8_t *buffer, uint32_t length);
int32_t gba_flash64k_write(int32_t address, uint8_t *data, uint32_t length);
int32_t gba_flash128k_read(int32_t address, uint8_t *buffer, uint32_t length);
int32_t gba_flash128k_write(int32_t address, uint8_t *data, uint32_t length);
int32_t gba_eeprom512_read(int32_t address, uint8_t *buffer, uint32_t length);
// The EEPROM writers send nothing and return 0 for less than 512 bytes. The 512-byte one writes
// data bytes 0-511 at address 0 and never more; the 8 KiB one writes 512-byte units (see
// gba_commands.cpp for a length that is not a multiple of 512). Each block of 256 goes out as its
// own command file, also after one that failed.
int32_t gba_eeprom512_write(int32_t address, uint8_t *data, uint32_t length);
int32_t gba_eeprom8k_read(int32_t address, uint8_t *buffer, uint32_t length);
int32_t gba_eeprom8k_write(int32_t address, uint8_t *data, uint32_t length);
