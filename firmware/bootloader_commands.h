// The five board operations of a firmware update. Each goes out as HID reports when the last
// detection found the board over HID, and as command files otherwise; none waits for the board.
#pragma once

#include <cstdint>

// The flash as the host addresses it: the application area from this address up, in 1 KiB pages.
constexpr uint32_t kAppAreaBase = 0x08004000;
constexpr uint32_t kFlashPageSize = 1024;

// Byte 0 of a bootloader HID report. HID_PAGE_CHECKSUM and HID_WRITE_FLASH carry only the low 24
// bits of the address (the board supplies the rest); HID_ERASE_PAGE carries all 32.
constexpr uint8_t HID_REBOOT = 0x14;
constexpr uint8_t HID_PAGE_CHECKSUM = 0x16;
constexpr uint8_t HID_ERASE_PAGE = 0x17;
constexpr uint8_t HID_WRITE_FLASH = 0x19;
// HID_WRITE_FLASH: at most this many data bytes per report, from this byte on.
constexpr unsigned kHidWritePieceMax = 56;
constexpr unsigned kHidWriteDataOffset = 6;

// Byte 2 of a command block of class kSysCommandClass.
constexpr uint8_t SYS_REBOOT = 0x07;
constexpr uint8_t SYS_UPDATE_INIT = 0x0A;
constexpr uint8_t SYS_ERASE_PAGE = 0xE0;
constexpr uint8_t SYS_PAGE_CHECKSUM = 0xE2;
constexpr uint8_t SYS_WRITE_FLASH = 0xE4;
constexpr uint8_t SYS_REBOOT_FF = 0xFF; // follows SYS_REBOOT with the same bytes 3 and 4
// SYS_WRITE_FLASH: at most this many data bytes per block, from this byte on.
constexpr unsigned kBlockWritePieceMax = 256;
constexpr unsigned kBlockWriteDataOffset = 12;

// Page checksums of erased flash, as the bootloader reports them.
constexpr uint32_t kErasedPageCrc32Zeros = 0xEFB5AF2E; // CRC-32 of 1024 bytes of 0x00 (L072)
constexpr uint32_t kErasedPageCrc32Ones = 0xB83AFFF4;  // CRC-32 of 1024 bytes of 0xFF (PCB02)
constexpr uint32_t kErasedPageCrc16Ones = 0xC084;      // CRC-16/XMODEM of 1024 bytes of 0xFF

// Reboots into the bootloader (true) or into the application (false).
// HID: 1. Command files: the bytes written for the second block (512, or 0).
int32_t reboot_device(bool intoBootloader);

// The board's checksum of the 1024 flash bytes at `address`: CRC-32 over HID, CRC-16/XMODEM over
// command files. 0 when no reply came (over command files also when the request was not sent).
uint32_t boot_page_checksum(uint32_t address);

// Erases the flash page that holds `address`. HID: 1. Command files: bytes written (512, or 0).
int32_t boot_erase_page(uint32_t address);

// Programs `count` bytes from `address` on. HID: 1. Command files: bytes written (512 per block, or 0).
int32_t boot_write_flash(uint32_t address, const uint8_t *data, uint32_t count);

// Announces an update to a bootloader reached as a drive (command files only). Bytes written, 0 on failure.
int32_t boot_update_init();
