// The main window: a dialog whose tab widget holds the program's pages.
#pragma once

#include <QDialog>

class QTabWidget;

class TabDialog : public QDialog {
    Q_OBJECT
public:
    explicit TabDialog(QWidget *parent = nullptr);
    ~TabDialog() override;

    QTabWidget *tabWidget;
};
