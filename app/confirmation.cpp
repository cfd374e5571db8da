/*
 * Asks through a modal QMessageBox; while exec() runs, open_ points at the box so withdraw() can
 * close it from outside.
 */
#include "confirmation.h"

#include <QMessageBox>

namespace {

class MessageBoxConfirmation : public Confirmation {
public:
    bool ask(QWidget *parent, const QString &title, const QString &question) override
    {
        QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        open_ = &box;
        withdrawn_ = false;
        box.exec();
        open_ = nullptr;
        // Only a Yes click or a withdrawal gives true; closing the box without clicking Yes gives
        // false.
        return withdrawn_ || box.standardButton(box.clickedButton()) == QMessageBox::Yes;
    }

    void withdraw() override
    {
        // Hidden: the user's answer is in, and stands.
        if (!open_ || !open_->isVisible())
            return;
        withdrawn_ = true;
        // Ends exec() with no clicked button; withdrawn_ turns that into Yes.
        open_->done(QMessageBox::NoButton);
    }

private:
    QMessageBox *open_ = nullptr;
    bool withdrawn_ = false;
};

} // namespace

Confirmation &standardConfirmation()
{
    static MessageBoxConfirmation confirmation;
    return confirmation;
}
