/*
 * Checks the main window: a title made of a fixed prefix and the compiler's build date, also under
 * an installed translation; its three tabs in order; Escape closing it and ending the
 * application's event loop; and the close question's Yes or No answer, with No as the default.
 * Each test builds its own TabDialog. The two tests that run QApplication::exec() each start a
 * guard timer that quits the loop with code 2, so a window that never closes fails the test
 * instead of hanging it.
 */
#include "tab_dialog.h"

#include "confirmation.h"
#include "firmware_update_tab.h"
#include "main_tab.h"
#include "start_up.h"
#include "tab_about.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// The compiler's build date: "Mmm dd yyyy" with the day padded by a blank.
void expectBuildDate(const QString &date)
{
    // The day field begins with a blank, 1, 2 or 3, so a day below ten shows as a blank and one
    // digit, such as " 5".
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}$").match(date).hasMatch())
        << qPrintable(date);
    // simplified() turns the padded day's two blanks into one so that the "d" format reads it. The
    // C locale reads English month abbreviations whatever the system locale is.
    EXPECT_TRUE(QLocale::c().toDate(date.simplified(), "MMM d yyyy").isValid()) << qPrintable(date);
}

} // namespace

TEST(TabDialog, TitleIsThePrefixAndTheBuildDate)
{
    TabDialog dialog;
    const QString prefix = "GB Morquil 3.0 build - ";
    ASSERT_TRUE(dialog.windowTitle().startsWith(prefix));
    expectBuildDate(dialog.windowTitle().mid(prefix.size()));
}

TEST(TabDialog, ATranslatedTitleKeepsTheDate)
{
    QTemporaryDir folder;
    // The build-defined translations folder is copied into a folder of the test's own, from which
    // installTranslation loads it.
    ASSERT_TRUE(QFile::copy(MORQUIL_TRANSLATIONS_DIR "/zqm_chs.qm", folder.filePath("zqm_chs.qm")));
    QTranslator translator;
    ASSERT_FALSE(installTranslation(translator, folder.path()).isEmpty());
    const QString prefix = TabDialog::tr("GB Morquil 3.0 build - ");
    // Without this check an untranslated prefix would also pass the title checks below.
    EXPECT_NE(prefix, "GB Morquil 3.0 build - ");
    {
        TabDialog dialog;
        ASSERT_TRUE(dialog.windowTitle().startsWith(prefix));
        expectBuildDate(dialog.windowTitle().mid(prefix.size()));
    }
    // Removing the translator keeps later tests on the untranslated texts, and keeps a stack
    // object out of the application's list once it is gone.
    QCoreApplication::removeTranslator(&translator);
}

TEST(TabDialog, PagesInTheirOrderWithGbFirst)
{
    TabDialog dialog;
    QTabWidget *tabs = dialog.tabWidget;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "GB");
    EXPECT_TRUE(qobject_cast<MainTab *>(tabs->widget(0)));
    EXPECT_EQ(tabs->tabText(1), "Update");
    EXPECT_TRUE(qobject_cast<FirmwareUpdateTab *>(tabs->widget(1)));
    EXPECT_EQ(tabs->tabText(2), "About");
    EXPECT_TRUE(qobject_cast<TabAbout *>(tabs->widget(2)));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(dialog.layout()->itemAt(0)->widget(), tabs);
}

TEST(TabDialog, EscapeClosesTheWindowAndEndsTheEventLoop)
{
    TabDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *tab = qobject_cast<MainTab *>(dialog.tabWidget->widget(0));
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    // Qt announces the last closed window only while its event loop runs, as in main().
    QTimer::singleShot(0, tab->infoButton, [tab] { QTest::keyClick(tab->infoButton, Qt::Key_Escape); });
    // If the loop never ends, exit(2) ends it after 10 s, and the check on exec()'s result fails.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(lastWindowClosed.count(), 1);
}

TEST(TabDialog, TheCloseQuestionAsksYesOrNoWithNoAsTheDefault)
{
    struct Case {
        const char *name;
        Qt::Key key; // Qt::Key_unknown: the Yes button is clicked
        bool answer;
    };
    const Case cases[] = {{"Return", Qt::Key_Return, false}, {"Escape", Qt::Key_Escape, false},
                          {"Yes", Qt::Key_unknown, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QString shown;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QTimer answering;
        // ask() blocks in its own modal loop, so the timer polls every 10 ms for the box. It stops
        // once the box is found, so each box gets one answer.
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            answering.stop();
            shown = box->windowTitle() + " | " + box->text();
            defaultButton = box->standardButton(box->defaultButton());
            if (c.key == Qt::Key_unknown)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, c.key);
        });
        answering.start(10);
        // Return and Escape both yielding false shows that No is the default button and also the
        // answer to Escape.
        EXPECT_EQ(standardConfirmation().ask(&parent, "Title", "Close anyway?"), c.answer);
        EXPECT_EQ(shown, "Title | Close anyway?");
        EXPECT_EQ(defaultButton, QMessageBox::No);
    }
}
