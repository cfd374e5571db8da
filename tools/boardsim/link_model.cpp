#include "link_model.h"

#include "board_model.h"
#include "sim_board.h"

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

void LinkModel::opened(const std::string &name)
{
    if (BoardModel::isCommandFileName(name))
        ++traffic_.commandFiles;
    else if (name == BoardModel::kStatusFile)
        ++traffic_.statusReads;
    else if (name == BoardModel::kDumpFile)
        ++traffic_.dumpReads;
    spend(latency_);
}

void LinkModel::moved(const std::string &name, uint64_t bytes)
{
    if (BoardModel::isCommandFileName(name))
        traffic_.commandBytes += bytes;
    else if (name == BoardModel::kStatusFile)
        traffic_.statusBytes += bytes;
    else if (name == BoardModel::kDumpFile)
        traffic_.dumpBytes += bytes;
    if (rate_)
        spend(std::chrono::nanoseconds(bytes * 1000000000ull / rate_));
}

void LinkModel::spend(std::chrono::nanoseconds time)
{
    if (time.count() <= 0)
        return;
    // The default timer slack (50 us) would add up over thousands of round trips into time that
    // the link model never asked for.
    prctl(PR_SET_TIMERSLACK, 1UL);
    std::this_thread::sleep_for(time);
}

void install_link_model(SimBoard &board)
{
    LinkModel &link = board.link();
    board.addSetting("link-rate", "bytes per second across the USB link (0: no limit)",
                     [&link](const std::string &value, std::string &reply) {
                         size_t rate = 0;
                         if (!parse_size(value, rate)) {
                             reply = "expected bytes per second";
                             return false;
                         }
                         link.setRate(rate);
                         return true;
                     });
    board.addSetting("latency-ms", "round-trip time of each board file opened, in milliseconds",
                     [&link](const std::string &value, std::string &reply) {
                         size_t ms = 0;
                         if (!parse_size(value, ms)) {
                             reply = "expected a number of milliseconds";
                             return false;
                         }
                         link.setLatency(std::chrono::milliseconds(ms));
                         return true;
                     });
    board.addCommand("traffic", "what crossed the link since the start or clear-traffic",
                     [&link](const std::string &, std::string &reply) {
                         const LinkModel::Traffic &t = link.traffic();
                         reply = "command-files=" + std::to_string(t.commandFiles)
                                 + " command-bytes=" + std::to_string(t.commandBytes)
                                 + " status-reads=" + std::to_string(t.statusReads)
                                 + " status-bytes=" + std::to_string(t.statusBytes)
                                 + " dump-reads=" + std::to_string(t.dumpReads)
                                 + " dump-bytes=" + std::to_string(t.dumpBytes);
                         return true;
                     });
    board.addCommand("clear-traffic", "start counting the traffic anew", [&link](const std::string &, std::string &) {
        link.clearTraffic();
        return true;
    });
}
