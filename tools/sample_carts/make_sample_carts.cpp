// morquil-sample-carts FOLDER: writes the demo's cartridge images, sample_gb.gb and sample_gba.gba.
#include "sample_carts.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // trunc replaces a file that already exists.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // The stream's state after the write reflects both a failed open and a failed write.
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 means wrong usage, and 1 means a file that couldn't be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: morquil-sample-carts FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto &[name, bytes] : {std::pair{"/sample_gb.gb", sample_gb_rom()},
                                      std::pair{"/sample_gba.gba", sample_gba_rom()}}) {
        // The names begin with '/', so they are joined straight onto the folder. The loop stops at
        // the first failure, leaving any file written before it in place.
        if (!writeFile(folder + name, bytes)) {
            std::fprintf(stderr, "can't write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
