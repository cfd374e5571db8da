// Test entry: a QApplication (offscreen unless told otherwise) around GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

// Read by LeakSanitizer at start, also when CTest lists the tests.
extern "C" const char *__lsan_default_suppressions()
{
    return
        // Qt's offscreen platform keeps its screen until the process ends.
        "leak:libqoffscreen\n"
        "leak:QWindowSystemInterface::handleScreenAdded\n"
        "leak:QPlatformScreen::QPlatformScreen\n"
        "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
        "leak:libfontconfig\n"
        // The two tab workers live until the process ends, by design.
        "leak:MainTab::MainTab\n"
        "leak:FirmwareUpdateTab::FirmwareUpdateTab\n";
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The simulated boards are built for the build's stand-in firmware; a test of the refusal unsets it.
    qputenv("MORQUIL_STAND_IN_FIRMWARE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
