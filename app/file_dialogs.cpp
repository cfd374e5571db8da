/*
 * Implements FileDialogs by passing each call straight to QFileDialog's static functions, keeping
 * one shared instance.
 */
#include "file_dialogs.h"

#include <QFileDialog>

namespace {

class StandardFileDialogs : public FileDialogs {
public:
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::Options());
    }

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, QFileDialog::Options());
    }
};

} // namespace

FileDialogs &standardFileDialogs()
{
    // Built on the first call and shared by every caller until the process ends.
    static StandardFileDialogs dialogs;
    return dialogs;
}
