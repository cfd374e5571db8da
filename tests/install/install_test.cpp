// The program as `cmake --install` lays it out under a prefix, and started from there.
#include "temp_dir.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = MORQUIL_SOURCE_DIR;

std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whether process `pid` ignores `signal`, as the SigIgn mask of its status tells.
bool ignores(qint64 pid, int signal)
{
    std::istringstream status(contents("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Runs a program to its end: its exit code, or -1 when it could not be started; `output` gets
// what it printed on either channel.
int run(const QString &program, const QStringList &arguments, std::string *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(300000))
        return -1;
    *output = process.readAll().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix = fs::canonical(dir.path());
        std::string output;
        ASSERT_EQ(run(MORQUIL_CMAKE, {"--install", MORQUIL_BUILD_DIR, "--prefix", QString::fromStdString(prefix)},
                      &output),
                  0)
            << output;
        home = prefix / "lib/morquil";
    }

    // The translation an installation holds: the configured one, else the test puts one there as
    // an installation configured with it would hold it.
    fs::path placeTranslation()
    {
        const std::string configured = MORQUIL_TRANSLATION;
        const std::string name = "zqm_" + (configured.empty() ? std::string("jpn") : configured) + ".qm";
        if (configured.empty())
            fs::copy_file(fs::path(MORQUIL_TRANSLATIONS_DIR) / name, home / name);
        return home / name;
    }

    TempDir dir;
    fs::path prefix, home;
};

TEST_F(Installed, TreeHoldsTheProgramWithItsScriptsTheLinkTheDesktopEntryTheIconsAndTheUdevRule)
{
    // Installed file -> its source (empty: built, not copied).
    std::map<std::string, fs::path> expected = {
        {"lib/morquil/morquil", {}},
        {"bin/morquil", {}},
        {"share/applications/morquil.desktop", kSource / "packaging/morquil.desktop"},
        {"lib/udev/rules.d/70-morquil.rules", kSource / "packaging/udev/70-morquil.rules"},
    };
    for (const auto &script : fs::directory_iterator(kSource / "mapper"))
        if (script.path().extension() == ".nut")
            expected["lib/morquil/mapper/" + script.path().filename().string()] = script.path();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string theme = "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size);
        expected[theme + "/apps/morquil.png"] = kSource / ("app/icons/morquil_" + std::to_string(size) + ".png");
    }
    const std::string translation = MORQUIL_TRANSLATION;
    if (!translation.empty())
        expected["lib/morquil/zqm_" + translation + ".qm"] = fs::path(MORQUIL_TRANSLATIONS_DIR) / ("zqm_" + translation + ".qm");

    std::set<std::string> installed, wanted;
    for (const auto &entry : fs::recursive_directory_iterator(prefix))
        if (!entry.is_directory() || entry.is_symlink())
            installed.insert(entry.path().lexically_relative(prefix).string());
    for (const auto &file : expected)
        wanted.insert(file.first);
    EXPECT_EQ(installed, wanted);
    // An install is removed by its manifest: it must name everything, the link in bin/ too.
    std::set<std::string> listed;
    std::istringstream manifest(contents(fs::path(MORQUIL_BUILD_DIR) / "install_manifest.txt"));
    for (std::string line; std::getline(manifest, line);)
        listed.insert(fs::path(line).lexically_relative(prefix).string());
    EXPECT_EQ(listed, wanted);

    for (const auto &file : expected) {
        SCOPED_TRACE(file.first);
        if (!file.second.empty()) {
            EXPECT_TRUE(contents(prefix / file.first) == contents(file.second));
        }
    }
    const fs::perms exec = fs::status(home / "morquil").permissions() & fs::perms::owner_exec;
    EXPECT_NE(exec, fs::perms::none);
    // The command is a relative link to the program, so the tree may be moved as a whole.
    ASSERT_TRUE(fs::is_symlink(prefix / "bin/morquil"));
    EXPECT_TRUE(fs::read_symlink(prefix / "bin/morquil").is_relative());
    EXPECT_EQ(fs::canonical(prefix / "bin/morquil"), home / "morquil");
}

TEST_F(Installed, DesktopEntryIsValid)
{
    std::string output;
    const int status = run("desktop-file-validate", {QString::fromStdString(prefix / "share/applications/morquil.desktop")}, &output);
    if (status == -1) {
        const char *ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "desktop-file-validate can't be run (scripts/setup.sh installs desktop-file-utils)";
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "");
}

// Started through bin/morquil, the program takes P/lib/morquil as its folder: the one that holds
// mapper/ and the translation, which it loads at start. Qt maps a loaded translation file, so the
// process's memory map shows which folder the program chose.
TEST_F(Installed, ProgramStartedThroughTheLinkFindsItsOwnFolder)
{
    ASSERT_TRUE(fs::exists(home / "mapper/gba.nut"));
    const fs::path translation = placeTranslation();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("MORQUIL_EXTRA_DRIVES");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromStdString(prefix / "bin/morquil"), QStringList());
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();

    // Long enough for a sanitizer build on a loaded machine; a healthy start takes a second.
    bool mapped = false;
    for (int waited = 0; waited < 60000 && !mapped && program.state() == QProcess::Running; waited += 50) {
        mapped = contents("/proc/" + std::to_string(program.processId()) + "/maps").find(translation.string())
                 != std::string::npos;
        if (!mapped)
            QThread::msleep(50);
    }
    EXPECT_TRUE(mapped) << "the program did not load " << translation << "; it printed: "
                        << program.readAll().toStdString();
    // Set by main() before the translation: a write past the file size limit then fails instead of
    // ending the program.
    EXPECT_TRUE(ignores(program.processId(), SIGXFSZ));
    program.terminate();
    program.waitForFinished();
}

} // namespace
