/*
 * Read-only log view: each message becomes its own paragraph, added at the document's end through
 * a separate cursor, after which the view's own cursor jumps to the end so the newest line shows.
 */
#include "console.h"

#include <QFont>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

Console::Console(QWidget *parent) : QTextEdit(parent)
{
    setMinimumWidth(400);
    setReadOnly(true);

    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(112, 146, 190, 255)));
    setPalette(palette);

    QFont font("Courier");
    font.setPointSize(9);
    setFont(font);
}

Console::~Console() = default;

void Console::print(const QString &text)
{
    appendParagraph(text, Qt::PlainText);
}

void Console::printSeparator()
{
    appendParagraph("<hr><br>", Qt::RichText);
}

void Console::appendParagraph(const QString &text, Qt::TextFormat format)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    // Fresh formats for every paragraph: nothing an earlier one carried runs on into it.
    if (!document()->isEmpty())
        end.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (format == Qt::RichText)
        end.insertHtml(text);
    else
        end.insertText(text, QTextCharFormat());
    end.endEditBlock();

    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor, 1);
    setTextCursor(cursor);
}
