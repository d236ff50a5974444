/*
 * Takes a test run's folders and switches from environment variables, starts the running test
 * binary again as a child, and waits for conditions while Qt events are served. The variables are
 * read at the moment of the call, and a child inherits them except where runChildTest replaces
 * them.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QUuid>

QString TestSupport::outputDir()
{
    QString dir = qEnvironmentVariable("SAVORLANE_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("savorlane-test-output"));
    QDir().mkpath(dir);
    return dir;
}

bool TestSupport::requireAll()
{
    return qEnvironmentVariable("SAVORLANE_REQUIRE_ALL") == QLatin1String("1");
}

QString TestSupport::dataRoot()
{
    return qEnvironmentVariable("SAVORLANE_HOME");
}

QString TestSupport::makeTempDir(const QString &name)
{
    // The random id keeps two folders of the same name apart; main() must have set
    // SAVORLANE_TEST_TMP before this runs.
    const QString path = QDir(qEnvironmentVariable("SAVORLANE_TEST_TMP"))
                             .filePath(name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
}

TestSupport::ChildResult TestSupport::runChildTest(const QString &testName, const QString &home,
                                                   const QStringList &extraEnv)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAVORLANE_HOME"), home);
    env.insert(QStringLiteral("SAVORLANE_CHILD_TEST"), QStringLiteral("1"));
    for (const QString &entry : extraEnv) {
        // Splits at the first '=', so "A=b=c" sets A to "b=c".
        const auto separator = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(separator), entry.mid(separator + 1));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + testName, QStringLiteral("--gtest_also_run_disabled_tests")});
    // After two minutes the child is killed and reaped, which yields exit code -1 with the output
    // so far.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
    }
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromLocal8Bit(child.readAll())};
}

bool TestSupport::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
