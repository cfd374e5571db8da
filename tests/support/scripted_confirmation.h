// A yes/no question that answers with what the test chose and keeps what it was asked.
#pragma once

#include "confirmation.h"

#include <QList>

class ScriptedConfirmation : public Confirmation {
public:
    struct Question {
        QWidget *parent;
        QString title;
        QString text;
    };

    bool answer = false; // Yes when true
    // Instead of answering, shows Qt's question box and leaves it open for the program to withdraw.
    bool leftOpen = false;
    QList<Question> questions;

    bool ask(QWidget *parent, const QString &title, const QString &question) override
    {
        questions << Question{parent, title, question};
        return leftOpen ? standardConfirmation().ask(parent, title, question) : answer;
    }

    void withdraw() override { standardConfirmation().withdraw(); }
};
