/*
 * Turns the host's file traffic on the simulated drive into delays and counts. lookedUp remembers
 * which name was looked up and when; opened then charges one latency from that moment (or from
 * now), and moved charges the bytes' time at the rate from when the request began. Both go through
 * spend, which sleeps to a deadline and carries any oversleep into the next sleep, and both add to
 * a per-kind counter chosen by countOf. install_link_model exposes the rate and latency as
 * settings and the counters as commands, with each handler capturing the board's LinkModel by
 * reference.
 */
#include "link_model.h"

#include "board_model.h"
#include "sim_board.h"

#include <functional>
#include <sys/prctl.h>
#include <thread>

void LinkModel::setRate(uint64_t bytesPerSecond)
{
    rate_ = bytesPerSecond;
}

void LinkModel::setLatency(std::chrono::milliseconds latency)
{
    latency_ = latency;
}

void LinkModel::lookedUp(const std::string &name)
{
    lookedUpName_ = name;
    lookedUpAt_ = Clock::now();
}

void LinkModel::opened(const std::string &name)
{
    // The look-up time counts only when it was for this same name. Clearing it afterwards keeps a
    // later open of that name, made without a fresh look-up, from reusing an old time.
    const Clock::time_point began = name == lookedUpName_ ? lookedUpAt_ : Clock::now();
    lookedUpName_.clear();
    if (Count *count = countOf(name))
        ++count->files;
    spend(began, latency_);
}

void LinkModel::moved(const std::string &name, uint64_t bytes, Clock::time_point began)
{
    // Any transfer ends a pending look-up, so only an open that directly follows its look-up is
    // timed from that look-up.
    lookedUpName_.clear();
    if (Count *count = countOf(name))
        count->bytes += bytes;
    // A rate of 0 skips the sleep but still counts the bytes. For example, 64 bytes at 1,200,000
    // B/s costs 64e9 / 1.2e6 = 53,333 ns.
    if (rate_)
        spend(began, std::chrono::nanoseconds(bytes * 1000000000ull / rate_));
}

LinkModel::Count *LinkModel::countOf(const std::string &name)
{
    if (BoardModel::isCommandFileName(name))
        return &traffic_.command;
    if (name == BoardModel::kStatusFile)
        return &traffic_.status;
    if (name == BoardModel::kDumpFile)
        return &traffic_.dump;
    return nullptr;
}

// The link's time must add up to what its traffic costs, however late a loaded machine wakes the
// simulator: a sleep that overran is made good on the following ones.
void LinkModel::spend(Clock::time_point began, Clock::duration time)
{
    // A zero latency or zero bytes returns here, without sleeping and with overslept_ left as it
    // is.
    if (time <= Clock::duration::zero())
        return;
    // The default timer slack (50 us) alone would add up over thousands of round trips.
    prctl(PR_SET_TIMERSLACK, 1UL);
    // Earlier lateness pulls the target forward. For example, with 10 ms to spend and 2 ms
    // overslept, the sleep ends at began + 8 ms; waking 1 ms late leaves 1 ms owed.
    const Clock::time_point end = began + time;
    const Clock::time_point target = end - overslept_;
    const Clock::time_point now = Clock::now();
    if (target > now) {
        std::this_thread::sleep_until(target);
        overslept_ = Clock::now() - target;
    } else {
        // The handling already ran past the target. If the end is still ahead, the time not slept
        // pays off part of the debt: 3 ms owed with 1 ms left becomes 2 ms. Past the end, the debt
        // stays as it was.
        overslept_ = end > now ? overslept_ - (end - now) : overslept_;
    }
}

namespace {

// A setting whose value is a decimal count.
SimBoard::Action countSetting(const std::string &expected, std::function<void(size_t)> apply)
{
    // parse_size takes only digits, so empty, signed or spaced text leaves apply uncalled and
    // replies with `expected`.
    return [expected, apply](const std::string &value, std::string &reply) {
        size_t count = 0;
        if (!parse_size(value, count)) {
            reply = expected;
            return false;
        }
        apply(count);
        return true;
    };
}

} // namespace

void install_link_model(SimBoard &board)
{
    // The handlers hold this reference, so they stay valid only while the board lives; SimBoard
    // cannot be copied.
    LinkModel &link = board.link();
    board.addSetting("link-rate", "bytes per second across the USB link (0: no limit)",
                     countSetting("expected bytes per second", [&link](size_t rate) { link.setRate(rate); }));
    board.addSetting("latency-ms", "round-trip time of each board file opened, in milliseconds",
                     countSetting("expected a number of milliseconds",
                                  [&link](size_t ms) { link.setLatency(std::chrono::milliseconds(ms)); }));
    board.addCommand("traffic", "what crossed the link since the start or clear-traffic",
                     [&link](const std::string &, std::string &reply) {
                         // The file counts are of opens, so status-reads and dump-reads count
                         // files opened rather than reads made.
                         const LinkModel::Traffic &t = link.traffic();
                         reply = "command-files=" + std::to_string(t.command.files)
                                 + " command-bytes=" + std::to_string(t.command.bytes)
                                 + " status-reads=" + std::to_string(t.status.files)
                                 + " status-bytes=" + std::to_string(t.status.bytes)
                                 + " dump-reads=" + std::to_string(t.dump.files)
                                 + " dump-bytes=" + std::to_string(t.dump.bytes);
                         return true;
                     });
    // The argument is ignored; both counters of every kind go back to zero.
    board.addCommand("clear-traffic", "start counting the traffic anew", [&link](const std::string &, std::string &) {
        link.clearTraffic();
        return true;
    });
}
