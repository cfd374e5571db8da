// Pictures of the window for the README, written into the folder given:
//   morquil-screenshots FOLDER                   one PNG per tab
//   morquil-screenshots FOLDER --info-and-dump   the GB tab after Info and a Dump, against the board
//                                                that MORQUIL_EXTRA_DRIVES names (the demo board)
#include "file_dialogs.h"
#include "main_tab.h"
#include "tab_dialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Answers every dialog with one file, as a user who picked it would.
class FixedAnswer : public FileDialogs {
public:
    explicit FixedAnswer(QString file) : file_(std::move(file)) {}
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return file_; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return file_; }

private:
    QString file_;
};

bool save(QWidget *widget, const QString &path)
{
    if (widget->grab().save(path))
        return true;
    std::fprintf(stderr, "can't write %s\n", qPrintable(path));
    return false;
}

int infoAndDump(TabDialog &dialog, const QDir &out)
{
    auto *tab = qobject_cast<MainTab *>(dialog.tabWidget->widget(0));
    QTemporaryDir scratch;
    FixedAnswer answer(scratch.filePath("MORQUIL_DEMO.gb"));
    tab->fileDialogs = &answer;

    tab->infoButton->click();
    tab->dumpButton->click();
    QElapsedTimer waited;
    waited.start();
    while (!tab->infoButton->isEnabled() && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!tab->infoButton->isEnabled()) {
        std::fprintf(stderr, "the dump did not end\n");
        return 1;
    }
    QApplication::processEvents();
    return save(&dialog, out.filePath("demo_info_dump.png")) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle("fusion");
    const QStringList args = QApplication::arguments();
    const bool demoRun = args.size() == 3 && args[2] == "--info-and-dump";
    if (args.size() != 2 && !demoRun) {
        std::fprintf(stderr, "usage: %s FOLDER [--info-and-dump]\n", qPrintable(args.value(0)));
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "can't create %s\n", qPrintable(args[1]));
        return 1;
    }

    TabDialog dialog;
    // Tall enough for the whole console of the demo run.
    if (demoRun)
        dialog.resize(dialog.sizeHint().width(), 900);
    dialog.show();
    QApplication::processEvents();
    if (demoRun)
        return infoAndDump(dialog, out);
    for (int i = 0; i < dialog.tabWidget->count(); ++i) {
        dialog.tabWidget->setCurrentIndex(i);
        QApplication::processEvents();
        if (!save(&dialog, out.filePath("tab_" + dialog.tabWidget->tabText(i).toLower() + ".png")))
            return 1;
    }
    return 0;
}
