/*
 * Turns a console's document back into one string per block and checks its formatting. Both
 * functions walk the blocks in the same order, so the index into consoleLines' result inside
 * onlySeparatorsFormatted always matches the block being inspected.
 */
#include "console_lines.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

QStringList consoleLines(const QTextEdit *console)
{
    QStringList lines;
    for (QTextBlock block = console->document()->begin(); block.isValid(); block = block.next()) {
        // A block carrying the trailing-rule property reads "<hr>" whatever text it holds.
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            lines << "<hr>";
        else
            lines << block.text().replace(QChar::LineSeparator, "<br>");
    }
    return lines;
}

testing::AssertionResult onlySeparatorsFormatted(const QTextEdit *console)
{
    const QStringList lines = consoleLines(console);
    QStringList formatted;
    int index = 0;
    for (QTextBlock block = console->document()->begin(); block.isValid(); block = block.next(), ++index) {
        bool hasFormat = !block.blockFormat().properties().isEmpty();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            hasFormat = hasFormat || !it.fragment().charFormat().properties().isEmpty();
        // A block counts as formatted when the block or any of its fragments has any format
        // property at all; lines reading "<hr>" or "<br>" are exempt.
        if (hasFormat && lines[index] != "<hr>" && lines[index] != "<br>")
            formatted << lines[index];
    }
    if (formatted.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "formatted: " << formatted.join(" | ").toStdString();
}
