// File dialogs that answer with what the test chose and keep what they were asked.
#pragma once

#include "file_dialogs.h"

#include <QStringList>

class ScriptedFileDialogs : public FileDialogs {
public:
    struct Request {
        bool save; // the save dialog, else the open dialog
        QWidget *parent;
        QString caption;
        QString dir;
        QString filter;
    };

    // The next dialog's answer; an empty text is the user's Cancel.
    QString answer;
    QList<Request> requests;

    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        requests << Request{true, parent, caption, dir, filter};
        return answer;
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        requests << Request{false, parent, caption, dir, filter};
        return answer;
    }
};
