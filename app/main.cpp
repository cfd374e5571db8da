#include "start_up.h"
#include "tab_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[])
{
    ignoreFileSizeSignal();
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
