// Helpers of the cartridge e2e tests: images handed to the simulator through files, jobs for the
// cartridge worker, and waiting for a flash erase to end.
#pragma once

#include "famicom_thread.h"
#include "temp_dir.h"
#include "worker_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

inline std::vector<uint8_t> cart_pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

inline std::string write_image(const TempDir &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Polls `done` every 50 ms; false when it has not come true within `limit`.
inline bool wait_for(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// One cartridge job, as the cartridge tab hands it to its worker.
struct CartJob {
    int32_t operation;
    const char *script; // a mapper of the build
    std::string file;
    int32_t romSize = 0;
    int32_t ramSize = 0;
    int32_t ramType = 0;
    int32_t flash16Bit = 0;
};

// Fills the worker's fields for `job` and runs it on this thread; every run must end with its
// progress and then its outcome.
inline WorkerRun run_cart_job(FamicomThread &worker, const CartJob &job,
                              const std::function<void(const WorkerSignal &)> &onEvent = {})
{
    worker.operation = job.operation;
    worker.scriptPath = QString(MORQUIL_RUNTIME_DIR "/mapper/") + job.script;
    worker.fileName = QString::fromStdString(job.file);
    worker.romSize = job.romSize;
    worker.ramSize = job.ramSize;
    worker.ramType = job.ramType;
    worker.flash16Bit = job.flash16Bit;
    WorkerRun result = run_worker(worker, onEvent);
    EXPECT_TRUE(result.endsWithProgressThenError()) << result.log().join("|").toStdString();
    return result;
}
