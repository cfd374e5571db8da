// MBC5: up to 8 MiB of ROM in 16 KiB banks (bank bits 0-7 at 0x2000, bit 8 at 0x3000) and up to
// 128 KiB of RAM in 8 KiB banks at 0xA000 (bank at 0x4000, enabled by 0x0A at 0x0000).
// Reads of 16 KiB and 8 KiB keep to whole 512-byte sectors.
// Flash cartridges pair MBC5 banking with a JEDEC flash chip whose write enable follows the bus:
// an x16 chip in byte mode takes its unlock cycles at 0xAAA/0x555, an x8 chip at 0x555/0x2AA.

const BANK_SIZE = 0x4000;
const RAM_BASE = 0xA000;
const RAM_BANK_SIZE = 0x2000;

// Bit 8 first: where the register spans 0x2000-0x3FFF (MBC1, MBC3 and others that fall back to
// this script), the write to 0x3000 would otherwise overwrite the bank just chosen at 0x2000.
function select_rom_bank(ctx, bank)
{
    cpu_write(ctx, 0x3000, (bank >> 8) & 1, 0x2000, bank & 0xFF);
}

function cpu_dump(ctx, romSize, size)
{
    cpu_read(ctx, 0x0000, BANK_SIZE);
    // Bit 8 only when it changes: one bus write per bank instead of two halves what the bank
    // switches send to the board. It is written before the first bank, as select_rom_bank does.
    local high = -1;
    for (local bank = 1; bank * BANK_SIZE < romSize; bank++) {
        if ((bank >> 8) != high) {
            high = bank >> 8;
            cpu_write(ctx, 0x3000, high & 1);
        }
        cpu_write(ctx, 0x2000, bank & 0xFF);
        cpu_read(ctx, 0x4000, BANK_SIZE);
    }
    select_rom_bank(ctx, 1);
}

function each_ram_bank(ctx, ramSize, transfer)
{
    cpu_write(ctx, 0x0000, 0x0A);
    for (local offset = 0; offset < ramSize; offset += RAM_BANK_SIZE) {
        local left = ramSize - offset;
        cpu_write(ctx, 0x4000, offset / RAM_BANK_SIZE);
        transfer(ctx, RAM_BASE, left < RAM_BANK_SIZE ? left : RAM_BANK_SIZE);
    }
    cpu_write(ctx, 0x4000, 0, 0x0000, 0x00);
}

function save_dump(ctx, ramSize, size)
{
    each_ram_bank(ctx, ramSize, cpu_read);
}

function save_write(ctx, ramSize, size)
{
    each_ram_bank(ctx, ramSize, ram_write);
}

// Chosen by cpu_erase from the probe's verdict, used again by cpu_flash.
flashIs16Bit <- 0;

function cpu_erase(ctx, romSize, flash16Bit)
{
    flashIs16Bit = flash16Bit;
    local first = flash16Bit ? 0xAAA : 0x555;
    local second = flash16Bit ? 0x555 : 0x2AA;
    select_rom_bank(ctx, 1);
    // Back to reading the array, then chip erase; the program waits until address 0 reads 0xFF.
    cpu_write(ctx, 0x0000, 0xF0);
    cpu_write(ctx, first, 0xAA, second, 0x55, first, 0x80, first, 0xAA, second, 0x55, first, 0x10);
}

// The board programs every byte with the chip's unlock cycles: the 0x0E command uses those of an
// x16 chip, the 0x0F command those of an x8 chip.
function cpu_flash(ctx, romSize, size)
{
    rom_flash_cfg(ctx, flashIs16Bit ? 0 : 1);
    for (local offset = 0; offset < romSize; offset += BANK_SIZE) {
        local left = romSize - offset;
        local length = left < BANK_SIZE ? left : BANK_SIZE;
        if (offset == 0) {
            rom_write(ctx, 0x0000, length);
        } else {
            select_rom_bank(ctx, offset / BANK_SIZE);
            rom_write(ctx, 0x4000, length);
        }
    }
    select_rom_bank(ctx, 1);
}
