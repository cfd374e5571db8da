// GBA cartridges. ROM: read from bus address 0 in pieces of 1 MiB, the most one read may ask for.
// Save: through the save handlers that the run installed for the save type and size; 4 KiB per
// call keeps every call within one board request and on whole 512-byte sectors.

const ROM_PIECE = 0x100000;
const SAVE_PIECE = 0x1000;

function piece(left, most)
{
    return left < most ? left : most;
}

function cpu_dump(ctx, romSize, size)
{
    for (local address = 0; address < romSize; address += ROM_PIECE)
        cpu_read(ctx, address, piece(romSize - address, ROM_PIECE));
}

function save_dump(ctx, ramSize, size)
{
    for (local address = 0; address < ramSize; address += SAVE_PIECE)
        ram_read(ctx, address, piece(ramSize - address, SAVE_PIECE));
}

// A flash save was erased by the program before this call.
function save_write(ctx, ramSize, size)
{
    for (local address = 0; address < ramSize; address += SAVE_PIECE)
        ram_write(ctx, address, piece(ramSize - address, SAVE_PIECE));
}
