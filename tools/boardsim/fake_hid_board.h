// The board as a HID device (the form its bootloader takes), answering reports from a BoardModel.
// Install it with hid_set_backend(); it answers HID_GET_LABEL and HID_GET_ID, and further report
// commands can be added with setReportHandler().
#pragma once

#include "board_model.h"
#include "hid_transport.h"

#include <deque>

class FakeHidBoard : public HidBackend {
public:
    static constexpr int kVendorId = 0x0483;
    static constexpr int kProductId = 0x5750;
    static constexpr int kUsagePage = 0xFF00;
    static constexpr int kUsage = 0x01;
    static constexpr const char *kBoardPath = "fake-hid/board";

    // Absent until setPresent(true): a board in its application shows no HID device.
    explicit FakeHidBoard(BoardModel &model);

    void setPresent(bool present);
    // The board stays out of the next `count` enumerations, as a device still coming up.
    void hideFromEnumerations(int count);
    // Another device, enumerated before the board. It takes reports and never answers.
    void addDevice(const HidDeviceInfo &info);

    // Answers report command `command` (byte 0 of the payload). `reply` is a cleared 64-byte
    // payload; return false to send no reply. Runs with the model locked.
    using ReportHandler = std::function<bool(const uint8_t *request, uint8_t *reply)>;
    void setReportHandler(uint8_t command, ReportHandler handler);

    // Fault injection: the next `count` replies never come; the next send times out; the next
    // transfer either way fails with errno `code`.
    void dropReplies(int count);
    void timeOutNextSend();
    void failNextTransfer(int code);
    // Every open of a device fails with errno `code` (0: opens succeed again).
    void refuseOpens(int code);

    // Payloads (report id removed) of every report the board received, in order.
    std::vector<std::vector<uint8_t>> receivedReports() const;
    // Paths of the devices opened, in order.
    std::vector<std::string> openedPaths() const;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string &path) override;

private:
    friend class FakeHidDevice;
    int write(const std::string &path, const uint8_t *data, size_t length);
    int read(const std::string &path, uint8_t *data, size_t length);
    bool takeFault();

    BoardModel &model_;
    mutable std::mutex mutex_;
    bool present_ = false;
    int hiddenEnumerations_ = 0;
    int droppedReplies_ = 0;
    bool sendTimesOut_ = false;
    int failCode_ = 0;
    int refuseCode_ = 0;
    std::vector<HidDeviceInfo> others_;
    std::map<uint8_t, ReportHandler> handlers_;
    std::deque<std::vector<uint8_t>> replies_; // wire form: report id 0, then the payload
    std::vector<std::vector<uint8_t>> received_;
    std::vector<std::string> opened_;
};
