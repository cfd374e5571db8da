// A script VM bound to an idle worker, with fake cartridge handlers that record every call.
#pragma once

#include "cart_ops.h"
#include "famicom_thread.h"
#include "script_host.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct HandlerCall {
    std::string slot;
    int32_t address;
    uint32_t length;
    const uint8_t *buffer;
};

struct FakeCart {
    std::vector<HandlerCall> calls;
    std::vector<std::vector<int32_t>> writeLists; // addresses then values, per gbWriteList call
    int32_t readResult = -1;                      // -1: deliver the whole length
    int32_t writeResult = -1;                     // -1: the whole length (512 per entry for a write list)
};

extern FakeCart fakeCart;

class ScriptVmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles and runs `source`, then calls its function `entry` with (context, 0, 0).
    int run(const std::string &source, const char *entry = "entry");
    void registerNatives(int32_t operation);
    bool logHas(const QString &text) const;

    FamicomThread worker;
    std::vector<uint8_t> data = std::vector<uint8_t>(0x100000);
    HSQUIRRELVM vm = nullptr;
    QStringList logLines;
    std::vector<std::pair<int, int>> progress;
};
