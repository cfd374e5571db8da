/*
 * Checks the Console log widget: its fixed look, that each print adds plain text and only
 * printSeparator adds formatted content, and that every print brings the view and cursor to the
 * end. console_lines.h reads the widget's document back as lines.
 */
#include "console.h"
#include "console_lines.h"

#include <QScrollBar>
#include <QTextCursor>
#include <gtest/gtest.h>

TEST(Console, LooksAsTheLogViewShould)
{
    Console console(nullptr);
    EXPECT_EQ(console.minimumWidth(), 400);
    EXPECT_TRUE(console.isReadOnly());
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(console.palette().color(group, QPalette::Base), QColor(112, 146, 190, 255));
    EXPECT_EQ(console.palette().color(QPalette::Text), QPalette().color(QPalette::Text));
    EXPECT_EQ(console.font().family(), "Courier");
    EXPECT_EQ(console.font().pointSize(), 9);
}

// A print may carry outside text (a file name, a title, a script's line): only the separator is markup.
TEST(Console, EachPrintIsAParagraphOfPlainTextAndOnlyTheSeparatorIsMarkup)
{
    Console console(nullptr);
    console.print("first line");
    console.print("\r\n");
    console.print("<i>x.sav");
    console.print("<b>bold</b> label");
    console.print("a < b, plain");
    console.printSeparator();
    console.print("after");

    // The "\r\n" print comes back as two empty lines without the carriage return, and text that
    // looks like markup comes back verbatim.
    EXPECT_EQ(consoleLines(&console), QStringList({"first line", "", "", "<i>x.sav", "<b>bold</b> label",
                                                   "a < b, plain"}) + kSeparatorLines + QStringList({"after"}));
    EXPECT_TRUE(onlySeparatorsFormatted(&console));
    EXPECT_FALSE(console.toPlainText().contains('\r'));
    EXPECT_FALSE(console.toPlainText().contains("<hr>"));
}

TEST(Console, EveryPrintShowsTheEndEvenAfterTheUserMovedAway)
{
    Console console(nullptr);
    console.resize(420, 120);
    console.show();
    for (int i = 0; i < 60; ++i)
        console.print(QString("line %1").arg(i));

    // The user scrolls to the top and selects the first word.
    QTextCursor cursor(console.document());
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    console.setTextCursor(cursor);
    // Scrolling to the top while holding a selection sets up the state that the next print must
    // override.
    console.verticalScrollBar()->setValue(0);

    console.print("newest");
    EXPECT_TRUE(console.textCursor().atEnd());
    EXPECT_FALSE(console.textCursor().hasSelection());
    // A value above 0 shows the view has left the top; the cursor rectangle inside the viewport
    // shows the end is actually in view.
    EXPECT_GT(console.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(console.viewport()->rect().contains(console.cursorRect()));
}
