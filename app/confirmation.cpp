#include "confirmation.h"

#include <QMessageBox>

namespace {

class MessageBoxConfirmation : public Confirmation {
public:
    bool ask(QWidget *parent, const QString &title, const QString &question) override
    {
        return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
};

} // namespace

Confirmation &standardConfirmation()
{
    static MessageBoxConfirmation confirmation;
    return confirmation;
}
