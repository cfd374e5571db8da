// The main window's yes/no question, behind an interface that tests replace.
#pragma once

#include <QString>

class QWidget;

class Confirmation {
public:
    virtual ~Confirmation() = default;
    // True when the user answered Yes, and when withdraw() took the question away: what it asked
    // about is over, so the caller goes on as asked. No is the default answer.
    virtual bool ask(QWidget *parent, const QString &title, const QString &question) = 0;
    // Takes the open question off the screen; does nothing once the user has answered.
    virtual void withdraw() = 0;
};

// QMessageBox's question box with Yes and No.
Confirmation &standardConfirmation();
