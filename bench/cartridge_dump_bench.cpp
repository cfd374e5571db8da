// Dump speed and memory: a 32 MiB GBA ROM and an 8 MiB MBC5 GB ROM dumped through the cartridge
// worker, its mapper script and the natives from morquil-boardsim mounted through FUSE, against
// plain O_DIRECT reads of the same bytes from the same mount in the same request sizes (each read
// a fresh open, as the board link does).
#include "famicom_thread.h"
#include "fuse_board.h"
#include "temp_dir.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char *name;
    const char *cartOption; // simulator option that inserts the cartridge
    const char *cartKind;   // its value's prefix
    const char *script;
    int32_t operation;
    int32_t romSize;
    uint32_t request; // the script's read size
    bool banked;      // GB: banks 1.. show at 0x4000
};

const Case kCases[] = {
    {"GBA 32 MiB", "gba-cart", "", "gba.nut", GBA_READ_ROM, 32 << 20, 1 << 20, false},
    {"GB MBC5 8 MiB", "gb-cart", "mbc5,", "gb_mbc5.nut", GB_READ_ROM, 8 << 20, 0x4000, true},
};

// Pseudo-random ROM written in pieces, so that making it leaves no large allocation behind.
void write_rom(const std::string &path, size_t size, uint32_t seed)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<uint32_t> piece(1 << 16);
    for (size_t done = 0; done < size; done += piece.size() * 4) {
        for (uint32_t &w : piece) {
            seed = seed * 1664525u + 1013904223u;
            w = seed;
        }
        out.write(reinterpret_cast<const char *>(piece.data()), std::streamsize(piece.size() * 4));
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

// Starts a new peak-memory measurement (resets VmHWM).
void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The plain reads: one fresh O_DIRECT open, read and close per request, like the board link.
double plain_reads(const std::string &dumpFile, const Case &c)
{
    void *memory = nullptr;
    if (posix_memalign(&memory, 4096, c.request) != 0)
        return -1;
    const Clock::time_point start = Clock::now();
    for (uint32_t done = 0; done < uint32_t(c.romSize); done += c.request) {
        const off_t offset = c.banked ? (done == 0 ? 0 : 0x4000) : done;
        const int fd = open(dumpFile.c_str(), O_RDONLY | O_DIRECT);
        if (fd < 0 || pread(fd, memory, c.request, offset) != ssize_t(c.request)) {
            std::fprintf(stderr, "plain read at %ld failed\n", long(offset));
            std::free(memory);
            return -1;
        }
        close(fd);
    }
    const double elapsed = seconds_since(start);
    std::free(memory);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TempDir files;
    int status = 0;
    for (const Case &c : kCases) {
        const std::string rom = files.file(std::string(c.script) + ".rom");
        write_rom(rom, size_t(c.romSize), 12345);
        FuseBoard board({"--label", "QRD_PCB02_FW310", std::string("--") + c.cartOption, c.cartKind + rom});
        if (!board.mounted()) {
            std::fprintf(stderr, "the simulator did not mount: %s\n", board.failure().c_str());
            return 1;
        }
        ScopedEnv drives("MORQUIL_EXTRA_DRIVES", board.root());

        FamicomThread worker;
        worker.operation = c.operation;
        worker.romSize = c.romSize;
        worker.ramSize = 0x8000;
        worker.scriptPath = QCoreApplication::applicationDirPath() + "/mapper/" + c.script;
        worker.fileName = QString::fromStdString(files.file("dump.bin"));
        int outcome = -1;
        Clock::time_point scriptStart, scriptEnd;
        QObject::connect(&worker, &FamicomThread::error, &worker, [&](int err) { outcome = err; },
                         Qt::DirectConnection);
        QObject::connect(&worker, &FamicomThread::log, &worker, [&](const QString &line) {
            if (line == "Start dump rom...")
                scriptStart = Clock::now();
            else if (line == "Dump rom finish.")
                scriptEnd = Clock::now();
        }, Qt::DirectConnection);

        reset_peak();
        const long before = status_kib("VmRSS:");
        const Clock::time_point start = Clock::now();
        worker.start();
        worker.wait();
        const double dumpTime = seconds_since(start);
        const long peak = status_kib("VmHWM:");
        std::remove(worker.fileName.toStdString().c_str());
        if (outcome != 1) {
            std::fprintf(stderr, "%s: the dump failed\n", c.name);
            status = 1;
            continue;
        }

        const double plainTime = plain_reads(board.root() + "DUMP.ROM", c);
        const double budgetMiB = c.romSize / 1048576.0 + 32;
        std::printf("%s (requests of %u bytes)\n", c.name, c.request);
        const auto span = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
        std::printf("  worker dump     %8.3f s  (%.1f MiB/s)\n", dumpTime, c.romSize / 1048576.0 / dumpTime);
        std::printf("    set-up %.3f s, script %.3f s, output file %.3f s\n", span(start, scriptStart),
                    span(scriptStart, scriptEnd), dumpTime - span(start, scriptEnd));
        std::printf("  plain O_DIRECT  %8.3f s  (%.1f MiB/s)\n", plainTime, c.romSize / 1048576.0 / plainTime);
        std::printf("  ratio           %8.3f  (goal < 1.10); script part alone %.3f\n", dumpTime / plainTime,
                    span(scriptStart, scriptEnd) / plainTime);
        std::printf("  peak resident   %8.1f MiB during the dump (%.1f MiB before it; goal < %.0f MiB)\n",
                    peak / 1024.0, before / 1024.0, budgetMiB);
    }
    return status;
}
