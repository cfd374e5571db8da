// The simulated board as a whole: the firmware model, its HID face, and the settings and control
// commands through which tests and the morquil-boardsim executable drive it.
//
// A module of the simulator (a cartridge model, the bootloader) adds itself in one place,
// install_sim_modules() in sim_board.cpp, where it registers its command handlers on model(), its
// report handlers on hid(), and its settings and commands here.
#pragma once

#include "board_model.h"
#include "fake_hid_board.h"
#include "link_model.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SimBoard {
public:
    // Carries out one setting or command; fills `reply` (a value, or the reason for an error).
    using Action = std::function<bool(const std::string &argument, std::string &reply)>;

    SimBoard();
    SimBoard(const SimBoard &) = delete;
    SimBoard &operator=(const SimBoard &) = delete;

    BoardModel &model() { return model_; }
    FakeHidBoard &hid() { return hid_; }
    // The USB link as the FUSE front end carries it; used from the front end's one thread.
    LinkModel &link() { return link_; }

    // A setting NAME is both the option "--NAME VALUE" and the control command "set-NAME VALUE".
    void addSetting(const std::string &name, const std::string &help, Action action);
    // A control command "NAME [ARGUMENT]".
    void addCommand(const std::string &name, const std::string &help, Action action);

    // Carries out one control line. The reply is one line: "ok", "ok VALUE" or "error TEXT".
    std::string control(const std::string &line);
    // Applies "--NAME VALUE" pairs; false with `error` set on the first bad one.
    bool applyOptions(const std::vector<std::string> &arguments, std::string &error);
    // One line per setting and command.
    std::string help() const;

private:
    struct Entry {
        std::string help;
        Action action;
    };

    BoardModel model_;
    FakeHidBoard hid_;
    LinkModel link_;
    std::map<std::string, Entry> settings_;
    std::map<std::string, Entry> commands_;
};

// Reads a whole file for a setting; false with `reply` set when it can't be read.
bool read_setting_file(const std::string &path, std::vector<uint8_t> &bytes, std::string &reply);
// A setting's decimal count; false unless the text is digits only.
bool parse_size(const std::string &text, size_t &value);

// Wires every module of the simulated board into `board`; SimBoard's constructor calls it.
void install_sim_modules(SimBoard &board);
