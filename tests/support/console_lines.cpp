#include "console_lines.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

QStringList consoleLines(const QTextEdit *console)
{
    QStringList lines;
    for (QTextBlock block = console->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            lines << "<hr>";
        else
            lines << block.text().replace(QChar::LineSeparator, "<br>");
    }
    return lines;
}
