// Firmware updates for tests: one whole run on the calling thread with the waits shortened, what
// it reported, and checks on the built-in images and the simulated flash.
#pragma once

#include "console_lines.h" // readable texts in failure messages

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct UpdateRecord {
    QStringList lines;              // the log lines, in order
    QStringList sequence;           // every signal in order: "log TEXT", "progress A/B", "error E"
    std::vector<int> outcomes;      // the error values, in order
    QStringList progress;           // the progress signals as "A/B", in order
};

// Runs UpdateThread::run() once, here, with the reboot wait cut to 20 ms and the other waits (after
// the first erase and each page step) cut to `stepMs`.
UpdateRecord run_update(int stepMs = 0);

// The update's waits cut short for the object's lifetime: each of the 20 reboot ticks lasts
// `rebootTickMs`, the other waits `stepMs`.
class ShortUpdateWaits {
public:
    explicit ShortUpdateWaits(int rebootTickMs, int stepMs = 0);
    ~ShortUpdateWaits();
    ShortUpdateWaits(const ShortUpdateWaits &) = delete;
    ShortUpdateWaits &operator=(const ShortUpdateWaits &) = delete;
};

// The built-in images hold exactly the bytes that they held when the process started.
testing::AssertionResult images_as_stored();

// The stored images as they were at process start, for comparing flash with.
std::vector<uint8_t> stored_pcb02_image();
std::vector<uint8_t> stored_l072_image();

// A file's bytes (empty when it can't be read), and a file written with `bytes`.
std::vector<uint8_t> file_bytes(const std::string &path);
void write_file_bytes(const std::string &path, const std::vector<uint8_t> &bytes);

// "Update success for bank: N" for N from `first` down to `last`.
QStringList success_lines(int first, int last);

// The progress signals "N/total" for N from `first` up to `total`.
QStringList progress_steps(int first, int total);
