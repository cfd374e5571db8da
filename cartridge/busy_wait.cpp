#include "busy_wait.h"

#include <QElapsedTimer>

int busy_wait_ms(int ms)
{
    if (ms <= 0)
        return 0;
    QElapsedTimer timer;
    timer.start();
    qint64 elapsed = 0;
    while ((elapsed = timer.elapsed()) < ms) {
    }
    return static_cast<int>(elapsed);
}
