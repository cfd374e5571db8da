// The main window's yes/no question, behind an interface that tests replace.
#pragma once

#include <QString>

class QWidget;

class Confirmation {
public:
    virtual ~Confirmation() = default;
    // True when the user answered Yes; No is the default answer.
    virtual bool ask(QWidget *parent, const QString &title, const QString &question) = 0;
};

// QMessageBox's question box with Yes and No.
Confirmation &standardConfirmation();
