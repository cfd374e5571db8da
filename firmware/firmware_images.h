// The firmware that an update can install: one image for boards of the PCB02 kind and one for L072
// boards, each with the checksum that the bootloader reports for every page once it is written.
// The definitions are generated at build time by generator/make_firmware_images.cpp.
#pragma once

#include "bootloader_commands.h" // kFlashPageSize

#include <cstdint>

constexpr int32_t kPcb02ImageKb = 64;

// True for the stand-ins that this build generates, which the simulated bootloader takes but a real
// board could not run; a firmware release's source sets it false.
extern const bool firmwareImagesAreStandIns;
// Lets the stand-ins be installed when set to "1": the simulated boards are built for them.
constexpr char kStandInFirmwareVariable[] = "MORQUIL_STAND_IN_FIRMWARE";

extern const char pcb02NewestLabel[];
extern const int32_t l072NewestVersion;
extern const int32_t l072ImageKb; // pages of the L072 image

extern const uint16_t pcb02PageCrc16[kPcb02ImageKb];
extern const uint32_t pcb02PageCrc32[kPcb02ImageKb];
extern const uint32_t l072PageCrc32[];

// Writable: an update XORs them with the board id for the transfer and back before it ends.
extern uint8_t pcb02FirmwareImage[kPcb02ImageKb * kFlashPageSize];
extern uint8_t l072FirmwareImage[];
