// The "GB" tab: settings panel, operation buttons, console, progress bar and the cartridge worker.
#pragma once

#include "cart_ops.h"

#include <QWidget>

class Console;
class FamicomThread;
struct GbCartInfo;
struct GbaCartInfo;
struct OperationButton;
class FileDialogs;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Settings;

class MainTab : public QWidget {
    Q_OBJECT
public:
    explicit MainTab(QWidget *parent = nullptr);

    Settings *settings;
    Console *console;
    QProgressBar *progressBar;
    QPushButton *cancelButton;
    QPushButton *infoButton;
    QPushButton *dumpButton;
    QPushButton *readRamButton;
    QPushButton *flashButton;
    QPushButton *writeRamButton;
    QVBoxLayout *buttonColumn;
    QHBoxLayout *topRow;
    QVBoxLayout *consoleRow;
    QHBoxLayout *bottomRow;
    QVBoxLayout *mainLayout;
    // Created once without parent and never deleted: it lives until the process ends.
    FamicomThread *thread;
    // Where the push slots ask for their file; the standard dialogs unless a test replaces them.
    FileDialogs *fileDialogs;
    // Folder of the mapper scripts, ending in '/': "mapper/" beside the executable.
    QString mapperFolder;

    // Puts the board into the mode of the chosen system, checks the script and hands the file
    // and the settings to the worker; true when the worker may be started.
    bool setupThread(QString fileName);

public slots:
    void push_info();
    void push_read_rom();
    void push_read_ram();
    void push_write_flash();
    void push_write_ram();
    void info(QString text);
    void setProgress(int ile, int max);
    void setEnabledButtons(bool stan);
    void print_error(int err);

private:
    void startOperation(const OperationButton &button);
    int32_t probeFlashChip();
    bool readHeaderArea(int32_t (*modeInit)(), CartReadFn CartOps::*reader, uint8_t *buffer);
    void printGbInfo(const GbCartInfo &cart);
    void printGbaInfo(const GbaCartInfo &cart);
    void presetSystem(int sysType);
    void followBoardUse();
};
