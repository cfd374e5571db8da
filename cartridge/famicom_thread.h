// The cartridge worker: carrier and runner of one cartridge operation.
#pragma once

#include "script_stop.h"

#include <QAtomicInt>
#include <QString>
#include <QThread>
#include <cstdint>

enum CartOperation : int32_t {
    GB_READ_ROM = 0,
    GB_WRITE_FLASH = 1,
    GB_READ_RAM = 2,
    GB_WRITE_RAM = 3,
    GBA_READ_ROM = 4,
    GBA_WRITE_FLASH = 5,
    GBA_READ_RAM = 6,
    GBA_WRITE_RAM = 7,
};

class FamicomThread : public QThread {
    Q_OBJECT
public:
    FamicomThread() : QThread(nullptr) {}

    QAtomicInt cancelFlag;
    QString fileName;
    QString scriptPath;
    int32_t operation = GB_READ_ROM;
    int32_t romSize = 0;
    int32_t ramSize = 0;
    int32_t ramType = 0;
    int32_t flash16Bit = 0;
    // Size of the GB flash chip in bytes as its CFI answer gave it, 0 when unknown; written before
    // every GB flash run.
    int32_t flashChipSize = 0;
    int32_t position = 0;
    bool checkType = false;
    uint8_t *buffer = nullptr;
    // Size of `buffer` in bytes, so that no script can move bytes outside it.
    int32_t bufferSize = 0;
    // Set when a read handler delivered fewer bytes than a native asked for: the buffer then holds
    // bytes that never came from the cartridge, and a dump must not be saved as good.
    bool shortRead = false;
    // Set when a write handler reported that fewer bytes reached the board than a native asked it
    // to write: the cartridge may then hold a partial save or ROM, whatever the script made of it.
    bool shortWrite = false;
    // Set from a flash erase command until the erase wait saw the chip erased: a cancel meanwhile
    // leaves the chip erased rather than part-written.
    bool eraseUnderway = false;
    // With checkType, after a write: the first offset at which the read-back differed from the
    // file, or -1 when it matched throughout.
    int64_t verifyMismatchAt = -1;
    // Cancel reaches a script wherever it runs through this (canceled() wakes it).
    ScriptStop scriptStop{cancelFlag};

    // A fresh zero-filled `buffer` of `size` bytes in place of the one the run had; false, with no
    // buffer, when none can be had.
    bool allocateBuffer(int32_t size);

signals:
    void log(QString text);
    void set_progress(int ile, int max);
    void error(int err);

public slots:
    void canceled();

protected:
    void run() override;

private:
    void releaseBuffer();
    void finish(int outcome);
    void fail(const QString &line);
};
