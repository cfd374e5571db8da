// The main window: a dialog whose tab widget holds the program's pages.
#pragma once

#include <QDialog>

class Confirmation;
class FirmwareUpdateTab;
class MainTab;
class QTabWidget;

class TabDialog : public QDialog {
    Q_OBJECT
public:
    explicit TabDialog(QWidget *parent = nullptr);
    // The window never goes away under a running worker: it waits for both.
    ~TabDialog() override;

    QTabWidget *tabWidget;
    // Asks before a close abandons a write; Qt's question box unless a test replaces it.
    Confirmation *confirmation;

    // Escape, and the close button through QDialog::closeEvent: closes at once when no job has the
    // board. Otherwise, once the user agreed where the job writes, waits for the job's end, and
    // closes then unless the job failed without the user having stopped it: a close never hides a
    // failure, the next close does close. A job that ends while the question is open withdraws it,
    // and the close goes on as agreed.
    void reject() override;

private:
    void closeOnceTheBoardIsFree();
    void closeAfterTheJob();
    void closeNow();
    void waitForWorkers();

    MainTab *mainTab;
    FirmwareUpdateTab *updateTab;
    bool closing = false;
    bool asking = false;
    // The close stops the job, so a failure is what the user chose.
    bool stopsTheJob = false;
};
