// tests/support/with-xvfb, the runner of the tests registered with XVFB: a display of their own
// when Xvfb is there; when it is not, a skip by hand and a failure in CI, never a pass.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {
struct ScriptRun {
    // Stays -1 when the script did not exit by itself, a value that none of the expected codes
    // (77, 1, 3) can match.
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the script through /bin/sh with the program and its arguments after it. The shell is named
// by its full path, so replacing PATH in the environment cannot keep the script itself from
// starting.
ScriptRun withXvfb(const QProcessEnvironment &environment, const QStringList &program)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral(SAVORLANE_WITH_XVFB)} + program);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
}

TEST(WithXvfb, WithoutXvfbItSkipsByHandAndFailsInCi)
{
    // 77 is the skip and 1 the failure. The "0" row sets the variable and still expects 77, so its
    // value must count and not its mere presence.
    const struct {
        const char *name;
        const char *requireAll;
        int exitCode;
    } cases[] = {
        {"by hand", nullptr, 77},
        {"in CI", "1", 1},
        {"required is only 1", "0", 77},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A search path without xvfb-run (and without anything else the script could start).
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
        // Drops an inherited value first, or the "by hand" row, which inserts nothing, would fail
        // on a machine that sets it.
        environment.remove(QStringLiteral("SAVORLANE_REQUIRE_ALL"));
        if (c.requireAll)
            environment.insert(QStringLiteral("SAVORLANE_REQUIRE_ALL"), QString::fromLatin1(c.requireAll));
        const ScriptRun run = withXvfb(environment, {QStringLiteral("/bin/echo"), QStringLiteral("ran")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("ran"))) << "the test itself never started";
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Xvfb is missing"))) << run.errors.toStdString();
    }
}

TEST(WithXvfb, GivesTheTestADisplayOfItsOwnOnXcb)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    // Starts from another platform, so "xcb" in the output can only come from the script.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Exit code 3 differs from success, from the skip and from the CI failure, so it must be the
    // program's own.
    const ScriptRun run = withXvfb(environment, {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                           QStringLiteral("echo \"$QT_QPA_PLATFORM $DISPLAY\"; exit 3")});
    if (run.exitCode == 77)
        GTEST_SKIP() << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 3) << "the test's own exit code comes back: " << run.errors.toStdString();
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("xcb :"))) << run.output.toStdString();
}

// Short-lived clients (the accessibility bus reading a root window property, say) come and go
// while the test's own program connects: no connection may be refused because the server
// reset itself when its last client left.
TEST(WithXvfb, RefusesNoConnectionWhileOtherClientsComeAndGo)
{
    const QString connectLoop = QStringLiteral(
        "import ctypes\n"
        "x = ctypes.CDLL('libX11.so.6')\n"
        "x.XOpenDisplay.restype = ctypes.c_void_p\n"
        "x.XOpenDisplay.argtypes = [ctypes.c_char_p]\n"
        "x.XCloseDisplay.argtypes = [ctypes.c_void_p]\n"
        "refused = 0\n"
        "for _ in range(300):\n"
        "    display = x.XOpenDisplay(None)\n"
        "    if display:\n"
        "        x.XCloseDisplay(display)\n"
        "    else:\n"
        "        refused += 1\n"
        "print('refused', refused)\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CONNECT_LOOP"), connectLoop);
    const ScriptRun run = withXvfb(environment, {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                           QStringLiteral("/usr/bin/python3 -c \"$CONNECT_LOOP\" & "
                                                          "/usr/bin/python3 -c \"$CONNECT_LOOP\"; wait")});
    if (run.exitCode == 77)
        GTEST_SKIP() << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.count(QStringLiteral("refused 0\n")), 2) << run.output.toStdString();
}
