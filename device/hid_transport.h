// HID transport: the bootloader of some boards is a HID device exchanging 64-byte reports.
#pragma once

#include <cstdint>
#include <memory>

constexpr unsigned kHidReportSize = 64;
constexpr int kHidTimeoutMs = 100;

// One open HID device as the transport sees it. Reports on the wire begin with report id 0.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes `length` bytes (report id included). Returns bytes written, 0 on time-out, -1 on error.
    virtual int write(const uint8_t *data, size_t length, int timeoutMs) = 0;
    // Reads one report (report id included). Returns bytes read, 0 on time-out, -1 on error.
    virtual int read(uint8_t *data, size_t length, int timeoutMs) = 0;
};

// Where devices come from; hidapi by default, a simulated device in tests.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Opens up to `max` devices matching the filters (0 or negative matches everything).
    virtual int open(int max, int vendorId, int productId, int usagePage, int usage,
                     std::unique_ptr<HidDevice> *out) = 0;
};

// Replaces the backend (nullptr restores hidapi). Not for use while a transfer runs.
void hid_set_backend(HidBackend *backend);

// Closes the devices of the last call, then opens up to `max` matching devices. Returns the count.
int hid_open(int max, int vendorId, int productId, int usagePage, int usage);
// Payload bytes written / copied; 0 on time-out; -1 on any error.
int hid_send(int deviceIndex, const uint8_t *payload, unsigned length, int timeoutMs);
int hid_recv(int deviceIndex, uint8_t *payload, unsigned length, int timeoutMs);
// Prints "err %ld: %s\n" with the last system error to standard output.
void print_system_error();
