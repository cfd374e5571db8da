// A platform that hands every call on to another one: a test overrides the one call it makes go
// wrong and keeps the rest real.
#pragma once

#include "platform.h"

class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform &real) : real_(real) {}

    std::vector<std::string> driveRoots() override { return real_.driveRoots(); }
    bool isRemovable(const std::string &root) override { return real_.isRemovable(root); }
    std::string volumeLabel(const std::string &root) override { return real_.volumeLabel(root); }
    uint64_t volumeId(const std::string &root) override { return real_.volumeId(root); }
    int64_t readUncached(const std::string &path, uint64_t offset, uint8_t *buffer, size_t length,
                         uint64_t volume) override
    {
        return real_.readUncached(path, offset, buffer, length, volume);
    }
    int64_t writeCommandFile(const std::string &path, const uint8_t *data, size_t length, uint64_t volume) override
    {
        return real_.writeCommandFile(path, data, length, volume);
    }

protected:
    Platform &real_;
};
