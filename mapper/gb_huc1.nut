// Hudson HuC1: up to 1 MiB of ROM in 16 KiB banks (six bank bits at 0x2000) and up to 32 KiB of
// RAM in 8 KiB banks at 0xA000 (bank at 0x4000). The RAM cannot be disabled: 0x0000 only chooses
// between RAM and the infrared port (0x0E), so a ROM dump must never write to 0xA000-0xBFFF.
// Reads of 16 KiB and 8 KiB keep to whole 512-byte sectors.

const BANK_SIZE = 0x4000;
const RAM_BASE = 0xA000;
const RAM_BANK_SIZE = 0x2000;

function cpu_dump(ctx, romSize, size)
{
    cpu_read(ctx, 0x0000, BANK_SIZE);
    for (local bank = 1; bank * BANK_SIZE < romSize; bank++) {
        cpu_write(ctx, 0x2000, bank);
        cpu_read(ctx, 0x4000, BANK_SIZE);
    }
    cpu_write(ctx, 0x2000, 1);
}

function each_ram_bank(ctx, ramSize, transfer)
{
    // RAM, not the infrared port, at 0xA000: any value but 0x0E; games write 0x0A.
    cpu_write(ctx, 0x0000, 0x0A);
    for (local offset = 0; offset < ramSize; offset += RAM_BANK_SIZE) {
        local left = ramSize - offset;
        cpu_write(ctx, 0x4000, offset / RAM_BANK_SIZE);
        transfer(ctx, RAM_BASE, left < RAM_BANK_SIZE ? left : RAM_BANK_SIZE);
    }
    cpu_write(ctx, 0x4000, 0);
}

function save_dump(ctx, ramSize, size)
{
    each_ram_bank(ctx, ramSize, cpu_read);
}

function save_write(ctx, ramSize, size)
{
    each_ram_bank(ctx, ramSize, ram_write);
}
