// The five board operations of a firmware update. Each goes out as HID reports when the last
// detection found the board over HID, and as command files otherwise; none waits for the board.
#pragma once

#include <cstdint>

// Page checksums of erased flash, as the bootloader reports them.
constexpr uint32_t kErasedPageCrc32Zeros = 0xEFB5AF2E; // CRC-32 of 1024 bytes of 0x00 (L072)
constexpr uint32_t kErasedPageCrc32Ones = 0xB83AFFF4;  // CRC-32 of 1024 bytes of 0xFF (PCB02)
constexpr uint32_t kErasedPageCrc16Ones = 0xC084;      // CRC-16/XMODEM of 1024 bytes of 0xFF

// Reboots into the bootloader (true) or into the application (false).
// HID: 1. Command files: the bytes written for the second block (512, or 0).
int32_t reboot_device(bool intoBootloader);

// The board's checksum of the 1024 flash bytes at `address`: CRC-32 over HID, CRC-16/XMODEM over
// command files. 0 when no reply came.
uint32_t boot_page_checksum(uint32_t address);

// Erases the flash page that holds `address`. HID: 1. Command files: bytes written (512, or 0).
int32_t boot_erase_page(uint32_t address);

// Programs `count` bytes from `address` on. HID: 1. Command files: bytes written (512 per block, or 0).
int32_t boot_write_flash(uint32_t address, const uint8_t *data, uint32_t count);

// Announces an update to a bootloader reached as a drive (command files only). Bytes written, 0 on failure.
int32_t boot_update_init();
