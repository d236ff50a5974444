// The main() of every test binary: a private data root, a time zone far from UTC, an
// offscreen Qt application object, service addresses that refuse connections, then GoogleTest.
#include <QDir>
#include <QTemporaryDir>

#ifdef SAVORLANE_GUI_TEST
#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>
using TestApplication = QGuiApplication;
// Scene tests build the screens of the statically linked QML module by name.
Q_IMPORT_QML_PLUGIN(SavorlanePlugin)
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include "search/KTSearchService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A loopback port bound by this process but never listened on: connections to it are refused
// at once, and no other process can take it while this one runs. 0 when none could be bound.
quint16 reserveClosedPort(int &socketOut)
{
    socketOut = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketOut < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socketOut, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(socketOut, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// With no bus address, libdbus looks for "bus" in the runtime folder and, failing that, forks
// dbus-launch for the X display and reads the child's output until it ends. Forked while other
// threads are busy, under AddressSanitizer, that child can stay stuck before its exec, and the
// app then waits for the bus for ever. A socket that nothing listens on stands for "no bus":
// connecting to it is refused at once, and nothing is forked.
void placeRefusingBusSocket(const QByteArray &runtimeFolder)
{
    const QByteArray path = runtimeFolder + "/bus";
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return;
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        std::perror("test main: cannot place the refusing bus socket");
    ::close(socketFd);
}
}

int main(int argc, char **argv)
{
    // A child launch keeps its scratch inside its parent's, so even a child that crashes on
    // purpose leaves nothing behind.
    const QString parentScratch = qEnvironmentVariable("SAVORLANE_TEST_TMP");
    QTemporaryDir scratch(parentScratch.isEmpty() ? QDir::temp().filePath(QStringLiteral("savorlane-test-XXXXXX"))
                                                  : parentScratch + QStringLiteral("/child-XXXXXX"));
    const QByteArray scratchPath = QFile::encodeName(scratch.path());
    qputenv("SAVORLANE_TEST_TMP", scratchPath);
    const bool child = !qEnvironmentVariableIsEmpty("SAVORLANE_CHILD_TEST");
    // A child launch is handed its data root and service addresses by its parent; every other
    // run gets its own data root, and service addresses where nothing answers, so a test that
    // starts no service never reaches the built-in ones (a developer's own service among them).
    int closedPortSocket = -1;
    if (!child) {
        QDir(scratch.path()).mkpath(QStringLiteral("home"));
        qputenv("SAVORLANE_HOME", scratchPath + "/home");
        const quint16 closedPort = reserveClosedPort(closedPortSocket);
        if (closedPort == 0) {
            std::perror("test main: cannot reserve a closed loopback port");
            return EXIT_FAILURE;
        }
        const QByteArray origin = "127.0.0.1:" + QByteArray::number(closedPort);
        qputenv("SAVORLANE_API_BASE", "https://" + origin + "/api/");
        qputenv("SAVORLANE_CONTENT_BASE", "http://" + origin + "/content/");
        qputenv("SAVORLANE_OAUTH_BASE", "https://" + origin + "/oauth/");
        qunsetenv("SAVORLANE_CA_FILE");
    }
    QDir(scratch.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(scratch.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", scratchPath + "/runtime");
    placeRefusingBusSocket(scratchPath + "/runtime");
    // Dates must not depend on the machine's zone: run 14 hours east of UTC.
    qputenv("TZ", "Pacific/Kiritimati");
    tzset();
    // Keep tests away from the desktop's session bus (its credential store and notifications).
    // Only the private bus that tests/support/with-session-bus starts, and names, is kept.
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS") != qgetenv("SAVORLANE_PRIVATE_SESSION_BUS"))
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
    if (closedPortSocket >= 0)
        ::close(closedPortSocket);
    return result;
}
