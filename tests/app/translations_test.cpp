// Both translation sources must hold every tr() text of the program, each one translated.
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One translation of one source text, tagged with the context that the reader was in when the
// message started.
struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// The element's text; a character that XML can't carry, such as a carriage return, comes as
// <byte value="xd"/>.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    // The loop ends at the end tag of the element being read. The end tags of nested byte elements
    // are passed over by the name test. atEnd stops it on a truncated or broken file.
    while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() == QLatin1String("byte")) {
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text += QChar(xml.attributes().value("value").toString().toUInt(nullptr, 16));
        if (xml.atEnd())
            break;
    }
    return text;
}

QList<Entry> readTs(const QString &path)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "can't open " << qPrintable(path);
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Only the first name after a context start is taken, so a later name element can't
        // overwrite the context.
        if (xml.name() == QLatin1String("context"))
            context.clear();
        else if (xml.name() == QLatin1String("name") && context.isEmpty())
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entry = Entry{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            entry.source = readText(xml);
        else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value("type").toString();
            entry.translation = readText(xml);
            // An entry is recorded when its translation is read, so a message without a
            // translation element is not listed.
            entries << entry;
        }
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(path) << ": " << qPrintable(xml.errorString());
    return entries;
}

QSet<QString> keys(const QList<Entry> &entries)
{
    QSet<QString> set;
    for (const Entry &e : entries)
        set << e.context + " | " + e.source;
    return set;
}

QString listed(QStringList items)
{
    // Sorting makes the failure output stable. An empty list joins to an empty string, which the
    // checks compare against.
    items.sort();
    return items.join("\n");
}

} // namespace

TEST(Translations, EverySourceTextIsTranslatedInBothFiles)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString fresh = scratch.filePath("fresh.ts");
    const QString source = MORQUIL_SOURCE_DIR;
    QProcess lupdate;
    // lupdate writes a fresh file from the program's source folders. Without obsolete entries or
    // locations, it holds just the texts that the code now uses.
    lupdate.start(MORQUIL_LUPDATE, {"-silent", "-no-obsolete", "-locations", "none", source + "/app",
                                    source + "/cartridge", source + "/firmware", source + "/device", "-ts", fresh});
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().constData();
    const QSet<QString> wanted = keys(readTs(fresh));
    // An empty fresh file would make the missing-text check pass for any translation file.
    ASSERT_FALSE(wanted.isEmpty());

    for (const char *name : {"zqm_chs.ts", "zqm_jpn.ts"}) {
        SCOPED_TRACE(name);
        const QList<Entry> entries = readTs(source + "/translations/" + name);
        const QSet<QString> have = keys(entries);
        // Both set differences are checked: texts the file lacks, and texts the program no longer
        // has.
        EXPECT_EQ(listed((wanted - have).values()), QString()) << "missing; refresh with the update_translations target";
        EXPECT_EQ(listed((have - wanted).values()), QString()) << "no longer in the program";
        for (const Entry &e : entries) {
            // An empty type marks a finished translation. Unfinished, vanished or obsolete entries
            // fail here, even when their text is present.
            EXPECT_TRUE(e.type.isEmpty()) << e.type.toStdString() << ": " << qPrintable(e.context) << " | "
                                          << qPrintable(e.source);
            EXPECT_FALSE(e.translation.isEmpty()) << qPrintable(e.context) << " | " << qPrintable(e.source);
        }
    }
}
