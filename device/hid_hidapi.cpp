// The HID backend on Linux: hidapi over hidraw.
#include "hid_transport.h"

#include <cerrno>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <unistd.h>

namespace {

class HidapiDevice : public HidDevice {
public:
    explicit HidapiDevice(hid_device *device) : device_(device) {}
    ~HidapiDevice() override { hid_close(device_); }

    // hidraw writes have no time-out of their own; the kernel's USB layer bounds them.
    int write(const uint8_t *data, size_t length, int) override
    {
        errno = 0;
        int n = hid_write(device_, data, length);
        return n < 0 ? failed() : n;
    }

    // The board's reports are unnumbered, so hidraw delivers them without the id byte; it is put
    // back in front to give the wire form that the transport expects.
    int read(uint8_t *data, size_t length, int timeoutMs) override
    {
        if (length < 2)
            return -1;
        errno = 0;
        data[0] = 0;
        int n = hid_read_timeout(device_, data + 1, length - 1, timeoutMs);
        if (n < 0)
            return failed();
        return n == 0 ? 0 : n + 1;
    }

private:
    static int failed()
    {
        if (errno == 0)
            errno = EIO;
        return -1;
    }

    hid_device *device_;
};

class HidapiBackend : public HidBackend {
public:
    std::vector<HidDeviceInfo> enumerate() override
    {
        std::vector<HidDeviceInfo> found;
        hid_device_info *list = hid_enumerate(0, 0);
        for (hid_device_info *d = list; d; d = d->next)
            found.push_back({d->path ? d->path : "", d->vendor_id, d->product_id, d->usage_page, d->usage});
        hid_free_enumeration(list);
        return found;
    }

    std::unique_ptr<HidDevice> open(const std::string &path) override
    {
        hid_device *device = hid_open_path(path.c_str());
        if (device)
            return std::make_unique<HidapiDevice>(device);
        // hidapi keeps the reason to itself; the node's permissions tell whether it was access.
        errno = ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 ? EIO : errno;
        return nullptr;
    }
};

} // namespace

HidBackend &hidapi_backend()
{
    static HidapiBackend instance;
    return instance;
}
