// MBC7: up to 2 MiB of ROM in 16 KiB banks (bank at 0x2000). Its save is a serial EEPROM
// clocked one bit at a time through a register at 0xAx8x; a bus read yields one bit, and every
// byte a read brings lands in the save file, so the save cannot be gathered this way.

const BANK_SIZE = 0x4000;

function cpu_dump(ctx, romSize, size)
{
    cpu_read(ctx, 0x0000, BANK_SIZE);
    for (local bank = 1; bank * BANK_SIZE < romSize; bank++) {
        cpu_write(ctx, 0x2000, bank);
        cpu_read(ctx, 0x4000, BANK_SIZE);
    }
    cpu_write(ctx, 0x2000, 1);
}

const SAVE_UNREACHABLE = "MBC7 keeps its save in a serial EEPROM that byte reads of the cartridge bus cannot reach";

function save_dump(ctx, ramSize, size)
{
    throw SAVE_UNREACHABLE;
}

function save_write(ctx, ramSize, size)
{
    throw SAVE_UNREACHABLE;
}
