#include "start_up.h"
#include "tab_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
    // A file that reaches the size limit then fails its write, which the program reports and
    // undoes, instead of the signal ending the program with half a file on disk.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setStyle("fusion");

    // Installed before the window is built: every page translates its texts once, at construction.
    QTranslator translator;
    installTranslation(translator, QCoreApplication::applicationDirPath());

    // Linux has no icon resource in the executable; the window icon comes from Qt's resources.
    QApplication::setWindowIcon(programIcon());

    TabDialog dialog;
    dialog.show();
    return app.exec();
}
