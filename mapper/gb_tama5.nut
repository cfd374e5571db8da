// Bandai TAMA5: up to 512 KiB of ROM in 16 KiB banks. The mapper is driven through two
// addresses: 0xA001 selects a register, 0xA000 writes its four bits; register 0 holds bank bits
// 0-3 and register 1 bank bit 4. Writing 0x0A to 0xA001 first wakes the chip.
// Its save lives inside the mapper and is read four bits per bus read; every byte a read brings
// lands in the save file, so the save cannot be gathered this way.

const BANK_SIZE = 0x4000;

function select_rom_bank(ctx, bank)
{
    cpu_write(ctx, 0xA001, 0, 0xA000, bank & 0x0F, 0xA001, 1, 0xA000, (bank >> 4) & 1);
}

function cpu_dump(ctx, romSize, size)
{
    cpu_write(ctx, 0xA001, 0x0A);
    cpu_read(ctx, 0x0000, BANK_SIZE);
    for (local bank = 1; bank * BANK_SIZE < romSize; bank++) {
        select_rom_bank(ctx, bank);
        cpu_read(ctx, 0x4000, BANK_SIZE);
    }
    select_rom_bank(ctx, 1);
}

const SAVE_UNREACHABLE = "TAMA5 keeps its save inside the mapper, four bits per bus read, which byte reads of the cartridge bus cannot gather";

function save_dump(ctx, ramSize, size)
{
    throw SAVE_UNREACHABLE;
}

function save_write(ctx, ramSize, size)
{
    throw SAVE_UNREACHABLE;
}
