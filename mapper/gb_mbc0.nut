// GB cartridges without a mapper: at most 32 KiB of ROM at 0x0000 and at most 8 KiB of RAM at
// 0xA000, nothing to switch. Reads of 16 KiB and 8 KiB keep to whole 512-byte sectors.

const BANK_SIZE = 0x4000;
const ROM_LIMIT = 0x8000;
const RAM_BASE = 0xA000;
const RAM_LIMIT = 0x2000;

function cpu_dump(ctx, romSize, size)
{
    if (romSize > ROM_LIMIT)
        throw "a cartridge without a mapper holds at most 32 KiB of ROM";
    for (local address = 0; address < romSize; address += BANK_SIZE)
        cpu_read(ctx, address, BANK_SIZE);
}

function check_ram_size(ramSize)
{
    if (ramSize > RAM_LIMIT)
        throw "a cartridge without a mapper holds at most 8 KiB of RAM";
}

function save_dump(ctx, ramSize, size)
{
    check_ram_size(ramSize);
    cpu_read(ctx, RAM_BASE, ramSize);
}

function save_write(ctx, ramSize, size)
{
    check_ram_size(ramSize);
    ram_write(ctx, RAM_BASE, ramSize);
}
