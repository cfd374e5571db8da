// The standard open and save dialogs of the cartridge tab, behind an interface that tests replace.
#pragma once

#include <QString>

class QWidget;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Each returns the chosen file, or an empty text when the user cancelled.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
};

// QFileDialog's static dialogs, with no selected-filter output and no options.
FileDialogs &standardFileDialogs();
