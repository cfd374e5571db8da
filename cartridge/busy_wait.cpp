#include "busy_wait.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

int busy_wait_ms(int ms)
{
    if (ms <= 0)
        return 0;
    QElapsedTimer timer;
    timer.start();
    qint64 elapsed = 0;
    // Asleep: a wait of a minute must not keep a processor core busy. The loop covers a sleep that
    // a signal cut short.
    while ((elapsed = timer.elapsed()) < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms - elapsed));
    return static_cast<int>(elapsed);
}
