#include "hid_transport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr unsigned kWireBufferSize = 516; // report id + at most 515 payload bytes

HidBackend *backend = nullptr;
std::vector<std::unique_ptr<HidDevice>> openDevices;
std::mutex sendLock;
std::mutex recvLock;

HidBackend &currentBackend()
{
    return backend ? *backend : hidapi_backend();
}

bool matches(int filter, int value)
{
    return filter <= 0 || filter == value;
}

// The device for a transfer of `length` payload bytes; nullptr when the transfer can't be made.
HidDevice *deviceFor(int index, const uint8_t *payload, unsigned length)
{
    // Compared without adding 1 to `length`, which would wrap for the largest lengths.
    if (length > kWireBufferSize - 1 || (length && !payload))
        return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= openDevices.size())
        return nullptr;
    return openDevices[static_cast<size_t>(index)].get();
}

// hidraw nodes belong to root unless a udev rule hands them to the user at the desk; without it
// the board in its bootloader is there but out of reach, and nothing else would say so.
void tellNoAccess(const HidDeviceInfo &info)
{
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    std::printf("HID device %04x:%04x at %s can't be opened: %s. To reach it as a normal user, copy "
                "70-morquil.rules (packaging/udev/ in the sources, lib/udev/rules.d/ of the installation) "
                "to /etc/udev/rules.d/ and run 'sudo udevadm control --reload-rules && sudo udevadm trigger'.\n",
                static_cast<unsigned>(info.vendorId), static_cast<unsigned>(info.productId), info.path.c_str(),
                std::strerror(EACCES));
    std::fflush(stdout);
}

} // namespace

void hid_set_backend(HidBackend *replacement)
{
    openDevices.clear();
    backend = replacement;
}

int hid_open(int max, int vendorId, int productId, int usagePage, int usage)
{
    openDevices.clear();
    if (max < 1)
        return 0;
    HidBackend &source = currentBackend();
    for (const HidDeviceInfo &info : source.enumerate()) {
        if (!matches(vendorId, info.vendorId) || !matches(productId, info.productId)
            || !matches(usagePage, info.usagePage) || !matches(usage, info.usage))
            continue;
        if (std::unique_ptr<HidDevice> device = source.open(info.path))
            openDevices.push_back(std::move(device));
        else if (errno == EACCES)
            tellNoAccess(info);
        if (openDevices.size() >= static_cast<size_t>(max))
            break;
    }
    return static_cast<int>(openDevices.size());
}

int hid_send(int deviceIndex, const uint8_t *payload, unsigned length, int timeoutMs)
{
    HidDevice *device = deviceFor(deviceIndex, payload, length);
    if (!device)
        return -1;
    std::lock_guard<std::mutex> lock(sendLock);
    uint8_t wire[kWireBufferSize] = {0};
    if (length)
        std::memcpy(wire + 1, payload, length);
    int n = device->write(wire, length + 1, timeoutMs);
    if (n < 0)
        print_system_error();
    if (n <= 0)
        return n;
    return n - 1;
}

int hid_recv(int deviceIndex, uint8_t *payload, unsigned length, int timeoutMs)
{
    HidDevice *device = deviceFor(deviceIndex, payload, length);
    if (!device)
        return -1;
    std::lock_guard<std::mutex> lock(recvLock);
    // Room for the longest report, so that a report longer than asked is cut here, not by the device.
    uint8_t wire[kWireBufferSize];
    int n = device->read(wire, sizeof wire, timeoutMs);
    if (n < 0)
        print_system_error();
    if (n <= 0)
        return n;
    unsigned copied = std::min(length, static_cast<unsigned>(n - 1));
    std::memcpy(payload, wire + 1, copied);
    return static_cast<int>(copied);
}

void print_system_error()
{
    int code = errno;
    std::printf("err %ld: %s\n", static_cast<long>(code), std::strerror(code));
    std::fflush(stdout);
}
