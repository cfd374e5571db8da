/*
 * Keeps the simulator's registry of named settings and control commands, and the parsers they
 * share. Each module adds its entries in install_sim_modules, which the SimBoard constructor runs,
 * so every entry exists before any option or control line is applied. control and applyOptions
 * look a name up in one of the two maps and run its Action, which fills a reply, and help lists
 * both maps in name order. The board-core and command-fault settings configure the BoardModel,
 * which their lambdas capture by reference.
 */
#include "sim_board.h"

#include "bootloader_model.h"
#include "cartridge_slot.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// "CC:NN" in hex, the class and command bytes of a block.
bool parseCommand(const std::string &text, BoardModel::Command &command)
{
    // Exactly five characters with a colon in the middle. The cast to uint8_t keeps isxdigit from
    // being given a negative char value. For example, "1a:03" gives class 0x1A and command 0x03.
    const bool shaped = text.size() == 5 && text[2] == ':' && std::isxdigit(uint8_t(text[0]))
                        && std::isxdigit(uint8_t(text[1])) && std::isxdigit(uint8_t(text[3]))
                        && std::isxdigit(uint8_t(text[4]));
    if (!shaped)
        return false;
    command.commandClass = uint8_t(std::stoul(text.substr(0, 2), nullptr, 16));
    command.command = uint8_t(std::stoul(text.substr(3, 2), nullptr, 16));
    return true;
}

bool parseBoardId(const std::string &text, std::array<uint8_t, 8> &id)
{
    // Digits are taken in pairs from the left, so "0011223344556677" gives id[0] = 0x00, id[1] =
    // 0x11, and so on.
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
    return true;
}

// The information block and "DUMP.ROM".
void installBoardCore(SimBoard &board)
{
    BoardModel &model = board.model();
    // Wraps a setter into an Action that accepts any text, including the empty string, and never
    // fails.
    auto text = [](std::function<void(const std::string &)> set) {
        return [set](const std::string &value, std::string &) { set(value); return true; };
    };
    board.addSetting("label", "board label in the information block",
                     text([&model](const std::string &v) { model.setLabel(v); }));
    board.addSetting("version", "firmware version text at offset 1016",
                     text([&model](const std::string &v) { model.setFirmwareVersionText(v); }));
    board.addSetting("bootloader-label", "bootloader label at offset 256 (empty: none)",
                     text([&model](const std::string &v) { model.setBootloaderLabel(v); }));
    board.addSetting("board-id", "board id, 16 hex digits", [&model](const std::string &value, std::string &reply) {
        std::array<uint8_t, 8> id;
        if (!parseBoardId(value, id)) {
            reply = "board id needs 16 hex digits";
            return false;
        }
        model.setBoardId(id);
        return true;
    });
    board.addSetting("dump-file", "contents of DUMP.ROM, from a file", [&model](const std::string &path, std::string &reply) {
        std::vector<uint8_t> bytes;
        // If the file can't be read, the reply names the path and the previous dump contents stay
        // in place.
        if (!read_setting_file(path, bytes, reply))
            return false;
        model.setDumpContents(std::move(bytes));
        return true;
    });
}

// Faults of the board's side of the link.
void installCommandFaults(SimBoard &board)
{
    BoardModel &model = board.model();
    board.addSetting("short-command",
                     "CC:NN:BYTES: a command file whose first block is command CC:NN (hex) is taken only up to "
                     "BYTES bytes (decimal), the rest of its write fails; whole blocks taken are carried out "
                     "(empty: off)",
                     [&model](const std::string &value, std::string &reply) {
                         BoardModel::ShortCommand fault{};
                         // An empty value turns the fault off rather than being a parse error.
                         if (value.empty()) {
                             model.setShortCommand(std::nullopt);
                             return true;
                         }
                         // For example, "01:02:300" passes: its length is at least 7, value[5] is
                         // ':', the command is 01:02 and the byte count is 300. "01:02:" is too
                         // short and is rejected.
                         if (value.size() < 7 || value[5] != ':' || !parseCommand(value.substr(0, 5), fault.command)
                             || !parse_size(value.substr(6), fault.bytes)) {
                             reply = "expected CC:NN:BYTES";
                             return false;
                         }
                         model.setShortCommand(fault);
                         return true;
                     });
    board.addSetting("drop-command",
                     "CC:NN: a command file whose first block is command CC:NN (hex) is taken whole and none of its "
                     "blocks carried out (empty: off)",
                     [&model](const std::string &value, std::string &reply) {
                         BoardModel::Command command{};
                         if (value.empty()) {
                             model.setDroppedCommand(std::nullopt);
                             return true;
                         }
                         if (!parseCommand(value, command)) {
                             reply = "expected CC:NN";
                             return false;
                         }
                         model.setDroppedCommand(command);
                         return true;
                     });
}

} // namespace

bool read_setting_file(const std::string &path, std::vector<uint8_t> &bytes, std::string &reply)
{
    // One read of the whole file: images of many MiB load at once, also under the sanitizers.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so tellg gives its size; a failed open yields -1.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        reply = "can't read " + path;
        return false;
    }
    // The vector is resized before the read, so on a false return its contents must not be used.
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), size)) {
        reply = "can't read " + path;
        return false;
    }
    return true;
}

bool parse_size(const std::string &text, size_t &value)
{
    // Only digits are accepted: no sign, no spaces, no empty text.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = size_t(std::strtoull(text.c_str(), nullptr, 10));
    return true;
}

// Registering a name again replaces the earlier entry, so a module installed later wins over one
// installed earlier.
void install_sim_modules(SimBoard &board)
{
    installBoardCore(board);
    installCommandFaults(board);
    install_link_model(board);
    install_cartridge_slot(board);
    install_bootloader(board);
}

// model_ is declared before hid_, so it is constructed before hid_ takes it. The modules are
// installed in the body, after every member exists.
SimBoard::SimBoard() : hid_(model_)
{
    install_sim_modules(*this);
}

void SimBoard::addSetting(const std::string &name, const std::string &help, Action action)
{
    settings_[name] = {help, std::move(action)};
}

void SimBoard::addCommand(const std::string &name, const std::string &help, Action action)
{
    commands_[name] = {help, std::move(action)};
}

std::string SimBoard::control(const std::string &line)
{
    // The line is split at the first space only, so "set-label My Board" gives the name
    // "set-label" and the argument "My Board".
    size_t space = line.find(' ');
    std::string name = line.substr(0, space);
    std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    const Entry *entry = nullptr;
    // A "set-" name goes to the setting with the rest of the name. It falls through to the
    // commands only when no such setting exists.
    if (name.compare(0, 4, "set-") == 0 && settings_.count(name.substr(4)))
        entry = &settings_[name.substr(4)];
    else if (commands_.count(name))
        entry = &commands_[name];
    if (!entry)
        return "error unknown command: " + name;
    std::string reply;
    bool ok = entry->action(argument, reply);
    // For example, success with an empty reply gives "ok", and failure with "expected CC:NN" gives
    // "error expected CC:NN".
    return (ok ? "ok" : "error") + (reply.empty() ? "" : " " + reply);
}

bool SimBoard::applyOptions(const std::vector<std::string> &arguments, std::string &error)
{
    // The arguments are taken in pairs, and each value is taken as it stands, even if it starts
    // with "--". Settings applied before the first bad pair stay applied.
    for (size_t i = 0; i < arguments.size(); i += 2) {
        const std::string &option = arguments[i];
        auto setting = option.compare(0, 2, "--") == 0 ? settings_.find(option.substr(2)) : settings_.end();
        if (setting == settings_.end()) {
            error = "unknown option " + option;
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return false;
        }
        std::string reply;
        if (!setting->second.action(arguments[i + 1], reply)) {
            error = option + ": " + reply;
            return false;
        }
    }
    return true;
}

std::string SimBoard::help() const
{
    std::ostringstream out;
    for (const auto &s : settings_)
        out << "  --" << s.first << " VALUE | set-" << s.first << " VALUE: " << s.second.help << "\n";
    for (const auto &c : commands_)
        out << "  " << c.first << ": " << c.second.help << "\n";
    return out.str();
}
