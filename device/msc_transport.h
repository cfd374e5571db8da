// Mass-storage transport: command files, the status file, "DUMP.ROM" and the user's files.
#pragma once

#include <cstdint>
#include <string>

constexpr unsigned kCommandBlockSize = 512;

// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final xor).
uint16_t crc16_xmodem(const uint8_t *data, size_t length);

// Frames each 512-byte block (0x5A, CRC in bytes 510-511) and writes them as the next command
// file "CMD<n>.CMD" (n = deviceInfo.commandCounter, which then steps on modulo 4, also when the
// file can't be written). Returns `byteCount` when the whole file was written; 0 when it was
// written only in part or not at all, can't be created on the accepted drive's volume, or no drive
// is accepted (then no file is created anywhere). A byte count that is not a whole number of blocks
// is refused with 0 before anything is framed or counted.
int32_t send_command_blocks(uint8_t *blocks, uint32_t byteCount);
int32_t send_command(uint8_t *blocks, uint32_t byteCount);

// Reads the status file / "DUMP.ROM" past the page cache. Returns the bytes delivered, at most
// `length` (for length <= 1023, 1024 bytes are fetched and the asked part copied); 0 on failure,
// while no drive is accepted and when the file opened is not on the accepted drive's volume.
int32_t read_status_file(uint32_t offset, uint8_t *buffer, uint32_t length);
int32_t read_dump_file(uint32_t offset, uint8_t *buffer, uint32_t length);

// One fresh open and one read past the page cache; bytes delivered, 0 on failure or null buffer.
int32_t read_file_unbuffered(const std::string &path, uint8_t *buffer, uint32_t length, uint32_t offset);

// The user's files, with ordinary cached access. Bytes read / written; 0 on failure and for
// anything but a regular file. A write goes through symbolic links to their target and replaces it
// whole or, when it fails, leaves an earlier file untouched and its reason in errno (write_plain_file).
int32_t read_file_at(const std::string &path, uint8_t *buffer, uint32_t length, uint32_t offset);
int32_t write_file_whole(const std::string &path, const uint8_t *buffer, uint32_t length);
