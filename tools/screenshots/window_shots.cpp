// Pictures of the window for the README: one PNG per tab, written into the folder given.
#include "main_tab.h"
#include "start_up.h"
#include "tab_dialog.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle("fusion");
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", qPrintable(args.value(0)));
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "can't create %s\n", qPrintable(args[1]));
        return 1;
    }

    TabDialog dialog;
    dialog.show();
    QApplication::processEvents();
    for (int i = 0; i < dialog.tabWidget->count(); ++i) {
        dialog.tabWidget->setCurrentIndex(i);
        QApplication::processEvents();
        const QString name = out.filePath("tab_" + dialog.tabWidget->tabText(i).toLower() + ".png");
        if (!dialog.grab().save(name)) {
            std::fprintf(stderr, "can't write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
