/*
 * Runs a FamicomThread to completion and keeps each signal it emitted, in order, as WorkerSignal
 * events. The WorkerRun accessors then read the log lines, the final error and the run's ending
 * from that list.
 */
#include "worker_run.h"

QStringList WorkerRun::log() const
{
    QStringList lines;
    for (const WorkerSignal &s : events)
        if (s.kind == WorkerSignal::Log)
            lines << s.text;
    return lines;
}

int WorkerRun::outcome() const
{
    // The error value counts only when an error is the last event; otherwise the result is -1.
    return !events.empty() && events.back().kind == WorkerSignal::Error ? events.back().a : -1;
}

bool WorkerRun::endsWithProgressThenError() const
{
    const size_t n = events.size();
    // True when the last two events are progress 1/1 followed by an error.
    return n >= 2 && events[n - 2].kind == WorkerSignal::Progress && events[n - 2].a == 1 &&
           events[n - 2].b == 1 && events[n - 1].kind == WorkerSignal::Error;
}

bool WorkerRun::logHas(const QString &text) const
{
    return log().contains(text);
}

WorkerRun run_worker(FamicomThread &worker, const std::function<void(const WorkerSignal &)> &onEvent)
{
    WorkerRun run;
    QMutex mutex;
    // The optional onEvent callback runs before the event is stored, outside the mutex.
    auto keep = [&](WorkerSignal s) {
        if (onEvent)
            onEvent(s);
        QMutexLocker lock(&mutex);
        run.events.push_back(std::move(s));
    };
    QList<QMetaObject::Connection> connections;
    // Direct connections run the lambdas on the worker's own thread as it emits, hence the mutex
    // around the shared list.
    connections << QObject::connect(&worker, &FamicomThread::log, &worker, [&](const QString &text) {
        keep({WorkerSignal::Log, text});
    }, Qt::DirectConnection);
    connections << QObject::connect(&worker, &FamicomThread::set_progress, &worker, [&](int done, int total) {
        keep({WorkerSignal::Progress, {}, done, total});
    }, Qt::DirectConnection);
    connections << QObject::connect(&worker, &FamicomThread::error, &worker, [&](int err) {
        keep({WorkerSignal::Error, {}, err});
    }, Qt::DirectConnection);
    worker.start();
    // wait() returns once the thread has ended, so every event is stored before the connections
    // are removed and run is returned.
    worker.wait();
    for (const QMetaObject::Connection &c : connections)
        QObject::disconnect(c);
    return run;
}
