// The log view of the cartridge and Update tabs.
#pragma once

#include <QTextEdit>

class Console : public QTextEdit {
public:
    explicit Console(QWidget *parent);
    ~Console() override;

    // Appends one paragraph (rich text when Qt takes it for markup) and shows the end.
    void print(const QString &text);
    // The end mark of an operation or an information block.
    void printSeparator();
};
