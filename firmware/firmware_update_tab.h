// The "Update" page: one button that starts a firmware update, the update's log and its progress.
#pragma once

#include <QWidget>

class Console;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class UpdateThread;

class FirmwareUpdateTab : public QWidget {
    Q_OBJECT
public:
    explicit FirmwareUpdateTab(QWidget *parent = nullptr);

    Console *console;
    QProgressBar *progressBar;
    QPushButton *updateButton;
    QVBoxLayout *buttonLayout;
    QVBoxLayout *consoleLayout;
    QHBoxLayout *progressLayout;
    QVBoxLayout *mainLayout;
    // Created once without parent and never deleted: it lives until the process ends.
    UpdateThread *thread;

public slots:
    void push_update();
    void info(QString text);
    void setEnabledButtons(bool stan);
    void setProgress(int ile, int max);
    void print_error(int err);

private:
    void followBoardUse();
};
