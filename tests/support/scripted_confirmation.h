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
    QList<Question> questions;

    bool ask(QWidget *parent, const QString &title, const QString &question) override
    {
        questions << Question{parent, title, question};
        return answer;
    }
};
