// The firmware worker: one whole update of the board's application firmware per start().
#pragma once

#include <QString>
#include <QThread>

class UpdateThread : public QThread {
    Q_OBJECT
public:
    UpdateThread() : QThread(nullptr) {}

signals:
    void log(QString text);
    void set_progress(int ile, int max);
    void error(int err);

protected:
    void run() override;
};

// The waits of an update, in milliseconds. The program keeps the defaults; tests shorten them.
struct UpdateWaits {
    int rebootTickMs = 1000; // each of the 20 ticks after the reboot request
    int firstEraseMs = 100;  // after erasing the first page of the application area
    int pageStepMs = 100;    // busy wait after each page erase and write (not on the HID L072 row)
};
void set_update_waits(const UpdateWaits &waits);
