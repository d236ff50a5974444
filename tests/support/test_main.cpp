// The main() of every test binary: a private data root, a time zone far from UTC, an
// offscreen Qt application object, then GoogleTest.
#include <QDir>
#include <QTemporaryDir>

#ifdef SAVORLANE_GUI_TEST
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include "core/KTSearchService.h"

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    // A child launch keeps its scratch inside its parent's, so even a child that crashes on
    // purpose leaves nothing behind.
    const QString parentScratch = qEnvironmentVariable("SAVORLANE_TEST_TMP");
    QTemporaryDir scratch(parentScratch.isEmpty() ? QDir::temp().filePath(QStringLiteral("savorlane-test-XXXXXX"))
                                                  : parentScratch + QStringLiteral("/child-XXXXXX"));
    const QByteArray scratchPath = QFile::encodeName(scratch.path());
    qputenv("SAVORLANE_TEST_TMP", scratchPath);
    // A child launch is handed its data root by its parent; every other run gets its own.
    if (qEnvironmentVariableIsEmpty("SAVORLANE_CHILD_TEST")) {
        QDir(scratch.path()).mkpath(QStringLiteral("home"));
        qputenv("SAVORLANE_HOME", scratchPath + "/home");
    }
    QDir(scratch.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(scratch.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", scratchPath + "/runtime");
    // Dates must not depend on the machine's zone: run 14 hours east of UTC.
    qputenv("TZ", "Pacific/Kiritimati");
    tzset();
    // Keep tests away from the desktop's credential store.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    int result = RUN_ALL_TESTS();
    // Index updates still queued finish while the statics they use are alive.
    KTSearchService::waitForEveryUpdate();
    // CTest reports this exit code as "skipped": a run that passed but skipped a case must not
    // read as a plain pass. A failure keeps its own code.
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        result = SAVORLANE_SKIP_EXIT_CODE;
    return result;
}
