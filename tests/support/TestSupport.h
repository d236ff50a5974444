#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport {
// The folder under the build tree where tests leave files worth looking at (screenshots).
QString outputDir();
// The data root (SAVORLANE_HOME) this test process was given.
QString dataRoot();
// A new empty folder under the test's temporary area.
QString makeTempDir(const QString &name);

// Runs the test `testName` of this same binary in a child process (a real second launch),
// with SAVORLANE_HOME set to `home` and SAVORLANE_CHILD_TEST=1, plus `extraEnv`. Child-only
// tests are named DISABLED_... so that they run only when a parent asks for them.
struct ChildResult {
    int exitCode = -1;
    QString output;
};
ChildResult runChildTest(const QString &testName, const QString &home, const QStringList &extraEnv = {});
}
