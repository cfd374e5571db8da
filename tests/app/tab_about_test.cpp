/*
 * Checks the About page: its single group box, the five labels in order, and which of them are
 * rich text. The tests send every link scheme to a recorder and then click along each label. Only
 * the web and email labels open anything, each exactly once, with the address that its text shows.
 */
#include "tab_about.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The recorder's slot receives the URL that QDesktopServices would otherwise open. Because the
// handler is registered by slot name, the class needs Q_OBJECT and the moc include at the end of
// the file.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// qobject_cast gives nullptr for an item that is not a QLabel, which the first test asserts
// against.
QList<QLabel *> labelsInOrder(const TabAbout &page)
{
    QList<QLabel *> labels;
    for (int i = 0; i < page.groupLayout->count(); ++i)
        labels << qobject_cast<QLabel *>(page.groupLayout->itemAt(i)->widget());
    return labels;
}

// Clicks along the middle of the label, left to right, until something was opened.
void clickAcross(QLabel *label, const UrlRecorder &recorder)
{
    // Clicks every 2 pixels at half height. It stops after the first click that opened something,
    // so a link label records one URL and any other label is clicked across its whole width.
    for (int x = 1; x < label->width() && recorder.opened.isEmpty(); x += 2)
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2));
}

} // namespace

TEST(TabAbout, LabelsStandInTheirOrder)
{
    TabAbout page;
    EXPECT_EQ(page.windowTitle(), "About");
    EXPECT_EQ(page.groupBox->title(), "Ostrel Cartridge Morquil/Dumper");
    // The page's own layout holds only the group box; the labels sit inside the group box's
    // layout.
    ASSERT_EQ(page.mainLayout->count(), 1);
    EXPECT_EQ(page.mainLayout->itemAt(0)->widget(), page.groupBox);

    const QList<QLabel *> labels = labelsInOrder(page);
    ASSERT_EQ(labels.size(), 5);
    for (QLabel *label : labels)
        ASSERT_NE(label, nullptr);
    EXPECT_TRUE(labels[0]->text().startsWith("* Squirrel 3.1 stable"));
    EXPECT_TRUE(labels[0]->text().contains("\n\n* Qt"));
    EXPECT_EQ(labels[1], page.titleLabel);
    EXPECT_EQ(labels[1]->text(), "GB/GBC/GBA Cartridge Dumper");
    EXPECT_EQ(labels[2], page.webLabel);
    EXPECT_TRUE(labels[2]->text().startsWith("Web site: <a href="));
    EXPECT_TRUE(labels[3]->text().startsWith("Email: <a href=\"mailto:"));
    EXPECT_EQ(labels[4], page.descriptionLabel);
    EXPECT_EQ(labels[4]->text(),
              "This program and device, called set, enables to:\n"
              "- make game backups from owned cartridges and play them on PC,\n"
              "- transfer game saves between cartridge and PC,\n"
              "- test written by yourself games directly on console \n"
              "  (rewritable cartridge required).\n");
    // The credits and the description keep their line breaks as plain text.
    EXPECT_FALSE(Qt::mightBeRichText(labels[0]->text()));
    // Plain text keeps the credits' and the description's newlines as line breaks.
    EXPECT_FALSE(Qt::mightBeRichText(labels[4]->text()));
    EXPECT_TRUE(Qt::mightBeRichText(labels[2]->text()));
    EXPECT_TRUE(Qt::mightBeRichText(labels[3]->text()));
}

TEST(TabAbout, OnlyTheTwoLinksOpenSomething)
{
    UrlRecorder recorder;
    // All four schemes go to the recorder, so no click reaches the real desktop, and even a local
    // file link would be caught.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    TabAbout page;
    // The page is shown so that the labels have a size and can receive clicks.
    page.show();
    const QList<QLabel *> labels = labelsInOrder(page);

    clickAcross(labels[2], recorder);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl("https://morquil.example.org"));
    EXPECT_EQ(labels[2]->text(), "Web site: <a href=\"https://morquil.example.org\">https://morquil.example.org</a>");

    recorder.opened.clear();
    clickAcross(labels[3], recorder);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl("mailto:support@morquil.example.org"));
    EXPECT_EQ(labels[3]->text(), "Email: <a href=\"mailto:support@morquil.example.org\">support@morquil.example.org</a>");

    recorder.opened.clear();
    // Labels 0, 1 and 4 are clicked across their whole width and must open nothing.
    for (int i : {0, 1, 4})
        clickAcross(labels[i], recorder);
    EXPECT_TRUE(recorder.opened.isEmpty());

    // The handlers are removed so that later tests don't reach this recorder after it is
    // destroyed.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

#include "tab_about_test.moc"
