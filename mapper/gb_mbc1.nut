// MBC1: up to 2 MiB of ROM in 16 KiB banks (low five bank bits at 0x2000, high two at 0x4000)
// and up to 32 KiB of RAM in 8 KiB banks at 0xA000 (bank at 0x4000 in mode 1, enabled by 0x0A
// at 0x0000). Reads of 16 KiB and 8 KiB keep to whole 512-byte sectors.

const BANK_SIZE = 0x4000;
const RAM_BASE = 0xA000;
const RAM_BANK_SIZE = 0x2000;

function cpu_dump(ctx, romSize, size)
{
    for (local bank = 0; bank * BANK_SIZE < romSize; bank++) {
        cpu_write(ctx, 0x6000, 1, 0x4000, (bank >> 5) & 3, 0x2000, bank & 0x1F);
        // Banks 0x00, 0x20, 0x40 and 0x60 never show at 0x4000; in mode 1 they show at 0x0000.
        cpu_read(ctx, (bank & 0x1F) == 0 ? 0x0000 : 0x4000, BANK_SIZE);
    }
    cpu_write(ctx, 0x6000, 0, 0x4000, 0, 0x2000, 1);
}

function each_ram_bank(ctx, ramSize, transfer)
{
    cpu_write(ctx, 0x0000, 0x0A, 0x6000, 1);
    for (local offset = 0; offset < ramSize; offset += RAM_BANK_SIZE) {
        local left = ramSize - offset;
        cpu_write(ctx, 0x4000, offset / RAM_BANK_SIZE);
        transfer(ctx, RAM_BASE, left < RAM_BANK_SIZE ? left : RAM_BANK_SIZE);
    }
    cpu_write(ctx, 0x4000, 0, 0x6000, 0, 0x0000, 0x00);
}

function save_dump(ctx, ramSize, size)
{
    each_ram_bank(ctx, ramSize, cpu_read);
}

function save_write(ctx, ramSize, size)
{
    each_ram_bank(ctx, ramSize, ram_write);
}
