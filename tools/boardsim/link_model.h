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
    // What crossed the link for one kind of board file.
    struct Count {
        uint64_t files = 0; // opened
        uint64_t bytes = 0; // moved
    };
    struct Traffic {
        Count command; // CMD0.CMD..CMD3.CMD written
        Count status;  // "KLOMAPSY.DMP" read
        Count dump;    // "DUMP.ROM" read
    };

    // 0 (the default) leaves the bytes free.
    void setRate(uint64_t bytesPerSecond);
    void setLatency(std::chrono::milliseconds latency);

    using Clock = std::chrono::steady_clock;

    // The host looked a board file up, the first step of opening it.
    void lookedUp(const std::string &name);
    // The host opened (or created) a board file; sleeps until the latency after its look-up (or
    // after now, without one): on a real drive the look-up costs no round trip of its own.
    void opened(const std::string &name);
    // Bytes of a board file crossed the link, asked at `began`; sleeps until their time at the rate
    // after. The simulator's own handling of the request hides within that time, as the board's does.
    void moved(const std::string &name, uint64_t bytes, Clock::time_point began);

    const Traffic &traffic() const { return traffic_; }
    void clearTraffic() { traffic_ = {}; }

private:
    // The count of the board file `name`; nullptr for none of the three kinds.
    Count *countOf(const std::string &name);
    void spend(Clock::time_point began, Clock::duration time);

    uint64_t rate_ = 0;
    std::chrono::milliseconds latency_{0};
    Traffic traffic_;
    // How much later than asked the last sleeps ended; the next ones are cut by as much.
    Clock::duration overslept_{0};
    std::string lookedUpName_;
    Clock::time_point lookedUpAt_;
};

// Settings "link-rate" and "latency-ms", commands "traffic" and "clear-traffic".
void install_link_model(SimBoard &board);
