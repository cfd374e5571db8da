// Finding the one cartridge board and keeping its identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The board's information block: 1024 bytes at offset 8192 of the status file.
constexpr uint32_t kInfoBlockOffset = 8192;
constexpr uint32_t kInfoBlockSize = 1024;
constexpr size_t kInfoBootLabelOffset = 256; // "BOOT" here: a bootloader part follows
constexpr size_t kInfoBoardIdOffset = 512;   // board id of a bootloader part
constexpr size_t kInfoVersionOffset = 1016;  // firmware version, decimal text

// Board commands of detection: SYS_ as a command block of class 0xF0, HID_ as a report.
constexpr uint8_t kSysCommandClass = 0xF0;
constexpr uint8_t SYS_GET_ID = 0x04;
constexpr uint8_t HID_GET_ID = 0x10;
constexpr uint8_t HID_GET_LABEL = 0x11;

// State of the one detected board, shared by the whole program (one board at a time, no lock).
struct DeviceInfo {
    bool hidMode = false;        // found over HID rather than as a drive
    bool inBootloader = false;   // label begins "BOOT"
    uint8_t commandCounter = 0;  // number (0-3) of the next command file; never reset
    int32_t firmwareVersion = 0; // decimal at byte 1016 of the information block; 0 over HID
    std::string boardLabel;      // at most 61 characters, one per label byte (Latin-1)
    std::string rootPath;        // root of the board's drive with a trailing '/'; empty: no drive accepted
    std::string volumeName;      // volume label of that drive (UTF-8), at most 61 characters
    // 8 bytes from the board; all zero when its SYS_GET_ID reply could not be read back.
    uint8_t boardId[8] = {};
    // The volume that the accepted information block was read from (Platform::volumeId). Board
    // files are used only while that volume is still at rootPath, so a board that went away never
    // leaves command files in the folder that it was mounted on.
    uint64_t rootVolume = 0;
};

extern DeviceInfo deviceInfo;

// Resets the detection fields and looks for the board over HID, then as a removable drive.
// Returns true when a board was found.
bool detect_device();

// The removable-drive scan of detect_device(). Returns true when a drive was accepted.
bool find_msc_device();

// The number at the start of `text` as atoi reads it (leading blanks, a sign, digits up to the first
// other character; 0 when no digit comes), never looking past `size` bytes, held within 32 bits.
int32_t decimal_text_value(const uint8_t *text, size_t size);

// Copies the 8 board-id bytes to buffer when capacity >= 8 and returns 8; otherwise returns 0.
int get_board_id(uint8_t *buffer, unsigned capacity);

// False while the board id is eight zero bytes: what detection leaves when the board's id reply
// could not be read.
bool board_id_known();
