// The simulator's settings and control commands for the cartridge slot.
#include "cartridge_slot.h"
#include "sim_board.h"

#include <cstdlib>
#include <sstream>

namespace {

// Splits at every separator, so "a,,b" gives three parts with an empty middle one. A trailing
// separator adds no empty part, and an empty string gives no parts at all.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

} // namespace

// Every handler below holds a copy of the shared_ptr, so the slot lives as long as any registered
// handler. Each handler parses and loads its input first and takes the model's recursive mutex
// only around the change to the slot.
void install_cartridge_slot(SimBoard &board)
{
    // The slot's constructor registers its command handlers on the model, so they are in place
    // before any setting is applied.
    auto slot = std::make_shared<CartridgeSlot>(board.model());
    BoardModel &model = board.model();

    board.addSetting("gb-cart",
                     "KIND,ROMFILE[,RAMBYTES]: insert a GB cartridge; KIND rom, mbc1, mbc2, mbc3, mbc5, mbc7, tama5, huc1 or flash "
                     "(for flash, ROMFILE is the chip's contents or its size in bytes, then holding zeros)",
                     [slot, &model](const std::string &value, std::string &reply) {
                         const std::vector<std::string> parts = split(value, ',');
                         // Both sizes stay 0 unless parsed, so leaving out RAMBYTES asks for a
                         // cartridge without RAM.
                         size_t ramSize = 0, chipSize = 0;
                         // Only two or three fields are accepted, and a third field that
                         // parse_size rejects fails the whole setting.
                         if (parts.size() < 2 || parts.size() > 3 || (parts.size() == 3 && !parse_size(parts[2], ramSize))) {
                             reply = "expected KIND,ROMFILE[,RAMBYTES]";
                             return false;
                         }
                         std::vector<uint8_t> rom;
                         // For flash, a ROMFILE that parse_size accepts is taken as the chip size
                         // and filled with zeros. Any other ROMFILE, and every other KIND, is read
                         // as a file, and read_setting_file writes its own reply on failure.
                         if (parts[0] == "flash" && parse_size(parts[1], chipSize))
                             rom.assign(chipSize, 0x00);
                         else if (!read_setting_file(parts[1], rom, reply))
                             return false;
                         // An unknown KIND only shows up here, after the ROM has been loaded, so a
                         // bad KIND with an unreadable file reports the file error.
                         std::unique_ptr<GbCartridge> cartridge = make_gb_cartridge(parts[0], std::move(rom), ramSize);
                         if (!cartridge) {
                             reply = "no such GB cartridge: " + value;
                             return false;
                         }
                         std::lock_guard<std::recursive_mutex> lock(model.mutex());
                         // insertGb ejects whatever is in the slot first, including a GBA
                         // cartridge.
                         slot->insertGb(std::move(cartridge));
                         return true;
                     });
    board.addSetting("gba-cart",
                     "ROMFILE[,SAVE]: insert a GBA cartridge; SAVE none, sram, flash64k, flash128k, eeprom512 or eeprom8k",
                     [slot, &model](const std::string &value, std::string &reply) {
                         const std::vector<std::string> parts = split(value, ',');
                         // The SAVE name is looked up before the field count is checked; with no
                         // second field it defaults to "none". An empty value splits into no parts
                         // and fails the check below.
                         const std::optional<GbaSaveKind> save =
                             gba_save_kind_from_name(parts.size() > 1 ? parts[1] : "none");
                         if (parts.empty() || parts.size() > 2 || !save) {
                             reply = "expected ROMFILE[,SAVE]";
                             return false;
                         }
                         std::vector<uint8_t> rom;
                         if (!read_setting_file(parts[0], rom, reply))
                             return false;
                         std::lock_guard<std::recursive_mutex> lock(model.mutex());
                         slot->insertGba(std::make_unique<GbaCartridge>(std::move(rom), *save));
                         return true;
                     });
    board.addSetting("gba-direct-reads",
                     "1: GBA ROM in DUMP.ROM at the bus address (firmware 310 on); 0: from offset 0 after a read set-up command",
                     [slot, &model](const std::string &value, std::string &reply) {
                         // Only the exact strings "0" and "1" are accepted.
                         if (value != "0" && value != "1") {
                             reply = "expected 0 or 1";
                             return false;
                         }
                         std::lock_guard<std::recursive_mutex> lock(model.mutex());
                         slot->setGbaDirectRomReads(value == "1");
                         return true;
                     });
    board.addSetting("erase-ms", "chip erase time of the GB and GBA flash chips, in milliseconds",
                     [slot, &model](const std::string &value, std::string &reply) {
                         size_t ms = 0;
                         if (!parse_size(value, ms)) {
                             reply = "expected a number of milliseconds";
                             return false;
                         }
                         std::lock_guard<std::recursive_mutex> lock(model.mutex());
                         // The time is kept and applied to the flash chips inserted now and to
                         // those inserted later.
                         slot->setFlashEraseTime(std::chrono::milliseconds(ms));
                         return true;
                     });
    // Takes no argument and always succeeds, even when the slot is already empty.
    board.addCommand("eject", "take the cartridge out", [slot, &model](const std::string &, std::string &) {
        std::lock_guard<std::recursive_mutex> lock(model.mutex());
        slot->eject();
        return true;
    });
}
