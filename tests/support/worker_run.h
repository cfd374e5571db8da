// Runs the cartridge worker to its end and keeps every signal it sent, in order.
#pragma once

#include "famicom_thread.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct WorkerSignal {
    enum Kind { Log, Progress, Error } kind;
    QString text;
    int a = 0;
    int b = 0;
};

struct WorkerRun {
    std::vector<WorkerSignal> events;
    QStringList log() const;
    int outcome() const;               // the value of the last error signal, -1 when none came
    bool endsWithProgressThenError() const;
    bool logHas(const QString &text) const;
};

// Starts `worker`, waits for its end and returns what it sent. `onEvent` runs in the worker
// thread for every signal (for example to press Cancel or pull the board at the right moment).
WorkerRun run_worker(FamicomThread &worker, const std::function<void(const WorkerSignal &)> &onEvent = {});
