/*
 * Stands in for the HID layer. enumerate() lists the added devices, then the board at kBoardPath
 * when it is present and not hidden, and open() hands out devices that route each transfer back to
 * this object. A write to the board path records its payload, runs the handler chosen by the
 * payload's first byte under the model's lock, and queues any reply; read() pops those replies in
 * order. failNextTransfer and timeOutNextSend act once, dropReplies and hideFromEnumerations count
 * down, and refuseOpens lasts until it is set back to 0. All of this state is guarded by mutex_.
 */
#include "fake_hid_board.h"

#include "board_detection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Keeps a reference to the board and the path it was opened with; the time-out arguments are
// ignored.
class FakeHidDevice : public HidDevice {
public:
    FakeHidDevice(FakeHidBoard &board, std::string path) : board_(board), path_(std::move(path)) {}
    int write(const uint8_t *data, size_t length, int) override { return board_.write(path_, data, length); }
    int read(uint8_t *data, size_t length, int) override { return board_.read(path_, data, length); }

private:
    FakeHidBoard &board_;
    std::string path_;
};

FakeHidBoard::FakeHidBoard(BoardModel &model) : model_(model)
{
    setReportHandler(HID_GET_LABEL, [this](const uint8_t *, uint8_t *reply) {
        std::string label = model_.label();
        // Labels longer than a report are cut short; shorter ones leave the cleared reply
        // zero-padded.
        std::memcpy(reply, label.data(), std::min<size_t>(label.size(), kHidReportSize));
        return true;
    });
    setReportHandler(HID_GET_ID, [this](const uint8_t *, uint8_t *reply) {
        std::array<uint8_t, 8> id = model_.boardId();
        std::copy(id.begin(), id.end(), reply);
        return true;
    });
}

void FakeHidBoard::setPresent(bool present)
{
    std::lock_guard<std::mutex> lock(mutex_);
    present_ = present;
}

void FakeHidBoard::hideFromEnumerations(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hiddenEnumerations_ = count;
}

void FakeHidBoard::addDevice(const HidDeviceInfo &info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    others_.push_back(info);
}

void FakeHidBoard::setReportHandler(uint8_t command, ReportHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[command] = std::move(handler);
}

void FakeHidBoard::dropReplies(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    droppedReplies_ = count;
}

void FakeHidBoard::timeOutNextSend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    sendTimesOut_ = true;
}

void FakeHidBoard::failNextTransfer(int code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failCode_ = code;
}

std::vector<std::vector<uint8_t>> FakeHidBoard::receivedReports() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<std::string> FakeHidBoard::openedPaths() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

std::vector<HidDeviceInfo> FakeHidBoard::enumerate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A hidden enumeration uses up one count even while the board is absent.
    std::vector<HidDeviceInfo> devices = others_;
    if (hiddenEnumerations_ > 0)
        --hiddenEnumerations_;
    else if (present_)
        devices.push_back({kBoardPath, kVendorId, kProductId, kUsagePage, kUsage});
    return devices;
}

void FakeHidBoard::refuseOpens(int code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refuseCode_ = code;
}

std::unique_ptr<HidDevice> FakeHidBoard::open(const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A refused open records no path.
    if (refuseCode_) {
        errno = refuseCode_;
        return nullptr;
    }
    opened_.push_back(path);
    return std::make_unique<FakeHidDevice>(*this, path);
}

// Must be called with mutex_ held. It clears the code, so only one transfer fails, whether it is a
// write or a read.
bool FakeHidBoard::takeFault()
{
    if (!failCode_)
        return false;
    errno = failCode_;
    failCode_ = 0;
    return true;
}

int FakeHidBoard::write(const std::string &path, const uint8_t *data, size_t length)
{
    ReportHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (takeFault())
            return -1;
        // A timed-out send returns 0 and records nothing. A pending failure is checked first and
        // wins over it.
        if (sendTimesOut_) {
            sendTimesOut_ = false;
            return 0;
        }
        // Byte 0 is the report id. Reports to other paths, or reports with no command byte, are
        // accepted as written but neither recorded nor answered.
        if (path != kBoardPath || length < 2)
            return static_cast<int>(length);
        // Recorded before the handler lookup, so reports without a handler still show up in
        // receivedReports().
        received_.emplace_back(data + 1, data + length);
        auto found = handlers_.find(data[1]);
        if (found == handlers_.end())
            return static_cast<int>(length);
        handler = found->second;
    }
    // Handlers may read a whole report whatever length was sent.
    std::vector<uint8_t> request(std::max<size_t>(kHidReportSize, length - 1), 0);
    std::copy(data + 1, data + length, request.begin());
    // Not under our own lock: a handler may change the board, which may come back to us.
    std::vector<uint8_t> reply(1 + kHidReportSize, 0);
    bool answered;
    {
        std::lock_guard<std::recursive_mutex> modelLock(model_.mutex());
        answered = handler(request.data(), reply.data() + 1);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Only answered reports use up a dropped reply; a handler that returns false consumes none.
    // The write still reports full success when its reply is dropped.
    if (answered && droppedReplies_ > 0)
        --droppedReplies_;
    else if (answered)
        replies_.push_back(std::move(reply));
    return static_cast<int>(length);
}

int FakeHidBoard::read(const std::string &path, uint8_t *data, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (takeFault())
        return -1;
    // Returning 0 stands for a read that timed out.
    if (path != kBoardPath || replies_.empty())
        return 0; // nothing came within the time-out
    std::vector<uint8_t> reply = std::move(replies_.front());
    replies_.pop_front();
    // A reply longer than the caller's buffer is cut short, and the rest is discarded rather than
    // kept for the next read.
    size_t n = std::min(length, reply.size());
    std::memcpy(data, reply.data(), n);
    return static_cast<int>(n);
}
