// What main() sets up before it builds the window: the process's signals, the translation and the
// window icon.
#pragma once

#include <QString>

class QIcon;
class QTranslator;

// Ignores SIGXFSZ for the whole process, before any thread starts: a file that reaches the size
// limit then fails its write, which the program reports and undoes, instead of the signal ending
// the program with half a file on disk.
void ignoreFileSizeSignal();

// The translation file in folder: "zqm_chs.qm" when it exists, else "zqm_jpn.qm" when it exists,
// else an empty text. The system's language plays no part.
QString translationFileIn(const QString &folder);

// Loads the chosen file into translator and installs it, also when the load failed (an empty
// translator changes nothing). Returns the chosen file, empty when none was installed.
QString installTranslation(QTranslator &translator, const QString &folder);

// The program's icon in its six sizes, from the resources.
QIcon programIcon();
