#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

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

// Whether a missing prerequisite fails the run instead of skipping (SAVORLANE_REQUIRE_ALL=1, as in CI).
bool requireAll();
// Runs the event loop, in turns of 10 ms, until `done` holds; false once `timeoutMs` passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);
}

// Skips the test when `present` is false: `what` (nginx, a session bus, a Secret Service) is
// missing. scripts/setup installs each of these, so with SAVORLANE_REQUIRE_ALL=1 the skip is a
// failure instead: CI must not report a pass for a test it never ran.
#define SKIP_UNLESS_INSTALLED(present, what)                                                                          \
    if (present) {                                                                                                    \
    } else if (::TestSupport::requireAll())                                                                           \
        GTEST_FAIL() << (what) << " is missing; scripts/setup installs it, and SAVORLANE_REQUIRE_ALL=1 needs it";     \
    else                                                                                                              \
        GTEST_SKIP() << (what) << " is missing (scripts/setup installs it)"
