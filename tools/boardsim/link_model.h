// The USB link between the host and the board, as the FUSE front end carries it: every file the
// host opens on the board's drive costs one round trip of the latency, and every byte that crosses
// costs its time at the link's rate (the board's USB full speed link moves at most ~1.2 MB/s). The
// front end sleeps for both, so that the host's own cost can be weighed against the link's, and the
// traffic is counted per kind of board file.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class SimBoard;

class LinkModel {
public:
    // What crossed the link: files opened and bytes moved, per kind of board file.
    struct Traffic {
        uint64_t commandFiles = 0, commandBytes = 0; // CMD0.CMD..CMD3.CMD written
        uint64_t statusReads = 0, statusBytes = 0;   // "KLOMAPSY.DMP" read
        uint64_t dumpReads = 0, dumpBytes = 0;       // "DUMP.ROM" read
    };

    // 0 (the default) leaves the bytes free.
    void setRate(uint64_t bytesPerSecond);
    void setLatency(std::chrono::milliseconds latency);

    // The host opened (or created) a board file; sleeps the latency.
    void opened(const std::string &name);
    // Bytes of a board file crossed the link; sleeps their time at the rate.
    void moved(const std::string &name, uint64_t bytes);

    const Traffic &traffic() const { return traffic_; }
    void clearTraffic() { traffic_ = {}; }

private:
    void spend(std::chrono::nanoseconds time);

    uint64_t rate_ = 0;
    std::chrono::milliseconds latency_{0};
    Traffic traffic_;
};

// Settings "link-rate" and "latency-ms", commands "traffic" and "clear-traffic".
void install_link_model(SimBoard &board);
