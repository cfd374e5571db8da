// Reading back what a Console shows, one entry per paragraph.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

class QTextEdit;

// A paragraph that draws a horizontal rule reads "<hr>"; a line break inside a paragraph reads
// "<br>"; every other paragraph reads as its plain text.
QStringList consoleLines(const QTextEdit *console);

// What the separator "<hr><br>" leaves: an empty paragraph, the rule and an empty line.
const QStringList kSeparatorLines = {"", "<hr>", "<br>"};

// Lets GoogleTest print texts and text lists readably.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
