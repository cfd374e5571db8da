#include "start_up.h"
#include "temp_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChoiceCase {
    const char *what;
    bool chinese;        // a compiled Chinese file lies in the folder
    bool japanese;       // a compiled Japanese file lies in the folder
    bool brokenChinese;  // a "zqm_chs.qm" that is no translation file at all
    const char *chosen;  // file name expected, "" for none
    const char *cancel;  // what MainTab's "Cancel" reads as afterwards
};

void place(const QString &compiled, const QString &folder)
{
    const QString name = compiled.section('/', -1);
    ASSERT_TRUE(QFile::copy(compiled, folder + "/" + name)) << qPrintable(compiled);
}

} // namespace

TEST(StartUp, TheTranslationBesideTheExecutableIsChosenByName)
{
    const QString built = MORQUIL_TRANSLATIONS_DIR;
    const ChoiceCase cases[] = {
        {"both files", true, true, false, "zqm_chs.qm", "取消"},
        {"only Japanese", false, true, false, "zqm_jpn.qm", "キャンセル"},
        {"none", false, false, false, "", "Cancel"},
        {"unloadable Chinese file", false, true, true, "zqm_chs.qm", "Cancel"},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (c.chinese)
            place(built + "/zqm_chs.qm", folder.path());
        if (c.japanese)
            place(built + "/zqm_jpn.qm", folder.path());
        if (c.brokenChinese) {
            QFile broken(folder.filePath("zqm_chs.qm"));
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            broken.write("not a translation");
        }
        const QString expected = *c.chosen ? folder.filePath(c.chosen) : QString();
        EXPECT_EQ(translationFileIn(folder.path()), expected);

        QTranslator translator;
        EXPECT_EQ(installTranslation(translator, folder.path()), expected);
        EXPECT_EQ(QCoreApplication::translate("MainTab", "Cancel"), QString::fromUtf8(c.cancel));
        // Installed whenever a file was chosen, even one that did not load.
        EXPECT_EQ(QCoreApplication::removeTranslator(&translator), *c.chosen != 0);
    }
}

TEST(StartUp, TheIconComesInSixSizes)
{
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    QList<int> sizes;
    for (const QSize &size : icon.availableSizes())
        sizes << size.width();
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QList<int>({16, 32, 48, 64, 128, 256}));
    EXPECT_EQ(icon.pixmap(256).size(), QSize(256, 256));
}

// After the start-up, a write past the file size limit fails and the program goes on: the limit's
// signal would otherwise end it. Shown in a child process that starts from the default handling.
TEST(StartUp, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    TempDir dir;
    const int fd = open(dir.file("dump.gb").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        ignoreFileSizeSignal();
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const char byte = 0x5A;
        const bool failed = pwrite(fd, &byte, 1, 4096) < 0 && errno == EFBIG;
        _exit(failed ? 0 : 1);
    }
    close(fd);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write past the limit did not fail";
}
