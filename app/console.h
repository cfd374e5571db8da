// The log view of the cartridge and Update tabs.
#pragma once

#include <QTextEdit>

class Console : public QTextEdit {
public:
    explicit Console(QWidget *parent);
    ~Console() override;

    // Appends one paragraph of plain text and shows the end. Lines carry outside text (file names,
    // titles, labels, script and board output), which must show as written and never format what
    // follows.
    void print(const QString &text);
    // The end mark of an operation or an information block: a rule and an empty line.
    void printSeparator();

private:
    void appendParagraph(const QString &text, Qt::TextFormat format);
};
