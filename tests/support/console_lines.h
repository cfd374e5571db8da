// Reading back what a Console shows, one entry per paragraph.
#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

class QTextEdit;

// A paragraph that draws a horizontal rule reads "<hr>"; a line break inside a paragraph reads
// "<br>"; every other paragraph reads as its plain text.
QStringList consoleLines(const QTextEdit *console);

// What the separator "<hr><br>" leaves: an empty paragraph, the rule and an empty line.
const QStringList kSeparatorLines = {"", "<hr>", "<br>"};

// Success when no paragraph but a separator's rule and the line after it carries a format of its
// own (bold, italics, a colour, a margin...): plain text carries none.
testing::AssertionResult onlySeparatorsFormatted(const QTextEdit *console);

// Lets GoogleTest print texts and text lists readably.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
