// MBC2: up to 256 KiB of ROM in 16 KiB banks, chosen by a write with address bit 8 set
// (0x2100); 512 four-bit cells of RAM at 0xA000, enabled by 0x0A written with address bit 8 clear.

const BANK_SIZE = 0x4000;
const RAM_BASE = 0xA000;
const RAM_SIZE = 0x200;

// Only the low four bits of a RAM cell hold data; the upper four read as whatever the bus gives.
save_cell_bits <- 4;

function cpu_dump(ctx, romSize, size)
{
    cpu_read(ctx, 0x0000, BANK_SIZE);
    for (local bank = 1; bank * BANK_SIZE < romSize; bank++) {
        cpu_write(ctx, 0x2100, bank);
        cpu_read(ctx, 0x4000, BANK_SIZE);
    }
    cpu_write(ctx, 0x2100, 1);
}

function with_ram(ctx, ramSize, transfer)
{
    if (ramSize > RAM_SIZE)
        throw "MBC2 holds 512 bytes of RAM";
    cpu_write(ctx, 0x0000, 0x0A);
    transfer(ctx, RAM_BASE, ramSize);
    cpu_write(ctx, 0x0000, 0x00);
}

function save_dump(ctx, ramSize, size)
{
    with_ram(ctx, ramSize, cpu_read);
}

function save_write(ctx, ramSize, size)
{
    with_ram(ctx, ramSize, ram_write);
}
