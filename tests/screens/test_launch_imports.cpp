// What the QML engine imports, and the libraries the loader opens, before the app's first
// frame, on a first launch (the onboarding screen) and a second one (the main screen): the
// launch scenes stay on QtQuick and the app's own modules. Qt Quick Controls (its style, the templates),
// Qt Multimedia and CLucene cost start-up time and belong to screens and work that come later.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {
// What the app prints up to its first frame, with `variable` set to `value`.
QString outputBeforeTheFirstFrame(const QString &home, const QString &variable, const QString &value)
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SAVORLANE_HOME"), home);
    environment.insert(variable, value);
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(SAVORLANE_APP), {QStringLiteral("--idiom"), QStringLiteral("phone"), QStringLiteral("--first-frame-exit")});
    EXPECT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitCode(), 0);
    const QString output = QString::fromUtf8(app.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("first-frame-ms"))) << output.right(2000).toStdString();
    return output.left(output.indexOf(QStringLiteral("first-frame-ms")));
}

QSet<QString> importsBeforeTheFirstFrame(const QString &home)
{
    const QString output = outputBeforeTheFirstFrame(home, QStringLiteral("QML_IMPORT_TRACE"), QStringLiteral("1"));
    // qt.qml.import: addLibraryImport: qrc:/...qml "QtQuick" version ...
    static const QRegularExpression import(QStringLiteral("addLibraryImport: \\S+ \"([^\"]+)\""));
    QSet<QString> modules;
    for (auto match = import.globalMatch(output); match.hasNext();)
        modules.insert(match.next().captured(1));
    return modules;
}
}

TEST(LaunchImports, TheLaunchScenesImportNothingOnlyLaterScreensNeed)
{
    const QString home = TestSupport::makeTempDir(QStringLiteral("launch-imports"));
    const QSet<QString> allowed{QStringLiteral("QtQuick"), QStringLiteral("QtQml"), QStringLiteral("QtQml.Models"),
                                QStringLiteral("QtQml.WorkerScript"), QStringLiteral("Savorlane"), QStringLiteral("Savorlane.Kit")};
    for (const char *launch : {"first launch", "second launch"}) {
        SCOPED_TRACE(launch);
        const QSet<QString> modules = importsBeforeTheFirstFrame(home);
        EXPECT_TRUE(modules.contains(QStringLiteral("Savorlane"))) << "the trace shows the screens' imports";
        const QSet<QString> extra = QSet<QString>(modules).subtract(allowed);
        EXPECT_TRUE(extra.isEmpty()) << QStringList(extra.begin(), extra.end()).join(u' ').toStdString();
    }
}

// Qt Multimedia (and the sound server's client it brings) is loaded only by a screen that plays
// something, and CLucene only by the search index's module, which opens after the first frame:
// a class that called either from the app's own code would link it in and load it at launch.
TEST(LaunchImports, TheLaunchLoadsNeitherMediaNorSearchLibraries)
{
    const struct {
        const char *library;
        const char *what;
    } laterLibraries[] = {{"libQt6Multimedia", "Qt Multimedia"}, {"libclucene", "CLucene"}, {"libsavorlane_index", "the index module"}};
    const QString home = TestSupport::makeTempDir(QStringLiteral("launch-libraries"));
    for (const char *launch : {"first launch", "second launch"}) {
        SCOPED_TRACE(launch);
        const QString output = outputBeforeTheFirstFrame(home, QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        ASSERT_TRUE(output.contains(QStringLiteral("libQt6Quick.so"))) << "the loader's trace shows the libraries";
        for (const auto &later : laterLibraries)
            EXPECT_FALSE(output.contains(QLatin1String(later.library))) << later.what << " loaded before the first frame";
    }
}
