// HID transport: the bootloader of some boards is a HID device exchanging 64-byte reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr unsigned kHidReportSize = 64;
constexpr int kHidTimeoutMs = 100;

// One open HID device as the transport sees it. Reports on the wire begin with report id 0.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes `length` bytes (report id included). Returns bytes written, 0 on time-out, -1 on error
    // (errno set).
    virtual int write(const uint8_t *data, size_t length, int timeoutMs) = 0;
    // Reads one report (report id included). Returns bytes read, 0 on time-out, -1 on error
    // (errno set).
    virtual int read(uint8_t *data, size_t length, int timeoutMs) = 0;
};

// A present HID interface, as enumeration shows it.
struct HidDeviceInfo {
    std::string path;
    int vendorId = 0;
    int productId = 0;
    int usagePage = 0; // top-level collection
    int usage = 0;
};

// Where devices come from; hidapi by default, a simulated device in tests.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // nullptr when the device can't be opened, with errno telling why (EACCES: no permission).
    virtual std::unique_ptr<HidDevice> open(const std::string &path) = 0;
};

// Replaces the backend (nullptr restores hidapi). Not for use while a transfer runs.
void hid_set_backend(HidBackend *backend);
// The hidapi (hidraw) backend.
HidBackend &hidapi_backend();

// Closes the devices of the last call, then opens up to `max` matching devices in enumeration
// order (a filter of 0 or below matches everything). Returns the count. Must not run while a
// transfer is in progress. The first matching device in the life of the process that can't be
// opened for want of permission is told on standard output, with the fix.
int hid_open(int max, int vendorId, int productId, int usagePage, int usage);
// Payload bytes written / copied; 0 on time-out; -1 on any error (a payload above 515 bytes, no
// open device at that index, a transfer error, which is also printed by print_system_error).
int hid_send(int deviceIndex, const uint8_t *payload, unsigned length, int timeoutMs);
int hid_recv(int deviceIndex, uint8_t *payload, unsigned length, int timeoutMs);
// Prints "err %ld: %s\n" with errno and its text to standard output.
void print_system_error();
