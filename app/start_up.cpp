/*
 * Small start-up helpers that share no state: a signal setting, a translation lookup and install,
 * and an icon built from compiled-in resources.
 */
#include "start_up.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QTranslator>

#include <csignal>

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

QString translationFileIn(const QString &folder)
{
    const QString chinese = folder + "/zqm_chs.qm";
    const QString japanese = folder + "/zqm_jpn.qm";
    if (QFile::exists(chinese))
        return chinese;
    if (QFile::exists(japanese))
        return japanese;
    return QString();
}

QString installTranslation(QTranslator &translator, const QString &folder)
{
    const QString file = translationFileIn(folder);
    if (file.isEmpty())
        return file;
    translator.load(file);
    QCoreApplication::installTranslator(&translator);
    return file;
}

QIcon programIcon()
{
    // The resources live in a static library, so they must be registered by hand.
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/morquil_%1.png").arg(size), QSize(size, size));
    return icon;
}
