// What users feel of the board link. The board's USB full-speed link (1 MB/s here, 2 ms for each
// board file opened) is modelled by morquil-boardsim mounted through FUSE, so the host's own cost
// shows as the measured time beyond the link time of the same board traffic. Four operations, each
// through the real worker: a 32 MiB GBA dump, an 8 MiB MBC5 dump, a 128 KiB flash-save write and
// a firmware update over command files. For each: measured time; the program's fixed waits; link
// time (bytes / rate + files opened x latency); ratio ((measured - waits) / link); the process's
// CPU time; round trips (command files written, status reads, DUMP.ROM reads); peak resident
// memory and what of it was there before the operation (the libraries, mostly).
#include "famicom_thread.h"
#include "fuse_board.h"
#include "temp_dir.h"
#include "update_run.h"
#include "worker_run.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kLinkRate = 1000000; // bytes per second
constexpr int kLatencyMs = 2;           // per board file opened
constexpr double kMiB = 1048576.0;

// Pseudo-random bytes written in pieces, so that making them leaves no large allocation behind.
void write_pseudo_random(const std::string &path, size_t size, uint32_t seed)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<uint32_t> piece(1 << 16);
    for (size_t done = 0; done < size; done += piece.size() * 4) {
        for (uint32_t &w : piece) {
            seed = seed * 1664525u + 1013904223u;
            w = seed;
        }
        out.write(reinterpret_cast<const char *>(piece.data()), std::streamsize(std::min(size - done, piece.size() * 4)));
    }
}

long status_kib(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

bool run_cartridge(int32_t operation, const char *script, int32_t romSize, int32_t ramSize, int32_t ramType,
                   const std::string &file)
{
    FamicomThread worker;
    worker.operation = operation;
    worker.romSize = romSize;
    worker.ramSize = ramSize;
    worker.ramType = ramType;
    worker.scriptPath = QCoreApplication::applicationDirPath() + "/mapper/" + script;
    worker.fileName = QString::fromStdString(file);
    return run_worker(worker).outcome() == 1;
}

struct Operation {
    const char *name;
    std::vector<std::string> simOptions;
    std::function<bool()> run;
    double fixedWaits;  // seconds the program waits by design (not the link, not the host)
    double ratioTarget; // 0: none
    double romMiB;      // memory target: ROM size + 16 MiB; 0: none
};

double cpu_seconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Measurement {
    double seconds;
    double cpuSeconds;
    long peakKib;
    long startKib;
};

void print_row(const Operation &op, const Measurement &m, const std::map<std::string, uint64_t> &t)
{
    const uint64_t files = t.at("command-files") + t.at("status-reads") + t.at("dump-reads");
    const uint64_t bytes = t.at("command-bytes") + t.at("status-bytes") + t.at("dump-bytes");
    const double link = double(bytes) / kLinkRate + files * kLatencyMs / 1000.0;
    char ratioTarget[16] = "", memoryTarget[24] = "";
    if (op.ratioTarget > 0)
        std::snprintf(ratioTarget, sizeof ratioTarget, "<=%.2f", op.ratioTarget);
    if (op.romMiB > 0)
        std::snprintf(memoryTarget, sizeof memoryTarget, "<=%.0f+%.1f", op.romMiB + 16, m.startKib / 1024.0);
    std::printf("%-28s %8.3f %5.3f %8.3f %6.4f %-6s %6.3f %4llu %6llu %4llu %9llu %7.1f %7.1f %s\n", op.name, m.seconds,
                op.fixedWaits, link, (m.seconds - op.fixedWaits) / link, ratioTarget, m.cpuSeconds,
                (unsigned long long)t.at("command-files"), (unsigned long long)t.at("status-reads"),
                (unsigned long long)t.at("dump-reads"), (unsigned long long)bytes, m.peakKib / 1024.0,
                m.startKib / 1024.0, memoryTarget);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TempDir files;
    const std::string gbaRom = files.file("gba.rom"), gbRom = files.file("mbc5.rom"), smallRom = files.file("small.rom");
    const std::string save = files.file("save.sav"), staleFlash = files.file("flash.bin"), out = files.file("out.bin");
    write_pseudo_random(gbaRom, 32 << 20, 1);
    write_pseudo_random(gbRom, 8 << 20, 2);
    write_pseudo_random(smallRom, 1 << 20, 3);
    write_pseudo_random(save, 128 << 10, 4);
    std::ofstream(staleFlash, std::ios::binary) << std::string(64 << 10, '\0'); // no page holds the image

    const std::vector<Operation> operations = {
        {"GBA 32 MiB dump", {"--label", "QRD_PCB02_FW310", "--gba-cart", gbaRom},
         [&] { return run_cartridge(GBA_READ_ROM, "gba.nut", 32 << 20, 0, 0, out); }, 0, 1.02, 32},
        {"GB MBC5 8 MiB dump", {"--label", "QRD_PCB02_FW310", "--gb-cart", "mbc5," + gbRom},
         [&] { return run_cartridge(GB_READ_ROM, "gb_mbc5.nut", 8 << 20, 0x8000, 0, out); }, 0, 1.02, 8},
        // The worker waits 1 s before it polls the erased chip (then once a second): a fixed wait.
        {"GBA 128 KiB flash-save write", {"--label", "QRD_PCB02_FW310", "--gba-cart", smallRom + ",flash128k", "--erase-ms", "0"},
         [&] { return run_cartridge(GBA_WRITE_RAM, "gba.nut", 1 << 20, 128 << 10, 1, save); }, 1.0, 0, 0},
        // The reboot wait (20 s) is cut to 20 x 1 ms; the first erase and every page step keep their
        // 100 ms: 64 pages, each erased and written.
        {"firmware update, cmd files", {"--board-id", "0011223344556677", "--label", "QRD_PCB02_FW305", "--version", "305",
                                         "--bootloader", "msc:BOOT_QRD_V2_400", "--flash-chip", "pcb02", "--flash-file", staleFlash},
         [] { return run_update(100).lines.endsWith("Update firmware successful."); }, 0.02 + 0.1 + 64 * 0.2, 0, 0},
    };

    std::printf("Board link %llu B/s, %d ms per board file opened. Seconds, MiB.\n", (unsigned long long)kLinkRate, kLatencyMs);
    std::printf("%-28s %8s %5s %8s %6s %-6s %6s %4s %6s %4s %9s %7s %7s %s\n", "operation", "measured", "waits",
                "link", "ratio", "target", "cpu", "cmd", "status", "dump", "bytes", "peak", "before", "target");
    int status = 0;
    for (const Operation &op : operations) {
        std::vector<std::string> options = op.simOptions;
        options.insert(options.end(), {"--link-rate", std::to_string(kLinkRate), "--latency-ms", std::to_string(kLatencyMs)});
        FuseBoard board(options);
        ScopedEnv drives("MORQUIL_EXTRA_DRIVES", board.root());
        if (!board.mounted() || board.control("clear-traffic") != "ok") {
            std::fprintf(stderr, "the simulator did not mount: %s\n", board.failure().c_str());
            return 1;
        }
        std::ofstream("/proc/self/clear_refs") << "5"; // a new peak-memory measurement
        Measurement m;
        m.startKib = status_kib("VmRSS:");
        const double cpuBefore = cpu_seconds();
        const Clock::time_point start = Clock::now();
        const bool ok = op.run();
        m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        m.cpuSeconds = cpu_seconds() - cpuBefore;
        m.peakKib = status_kib("VmHWM:");
        std::remove(out.c_str());
        if (!ok) {
            std::fprintf(stderr, "%s failed\n", op.name);
            status = 1;
            continue;
        }
        print_row(op, m, board.traffic());
    }
    return status;
}
