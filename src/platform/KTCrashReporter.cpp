#include "KTCrashReporter.h"

#include "KTAnalytics.h"
#include "KTAppPaths.h"
#include "KTLogging.h"

#include <QDir>
#include <QFile>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

namespace {
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr qsizetype kMaxKeyBytes = 200;
const QString kMarkerSuffix = QStringLiteral(".marker");
const QString kBacktraceSuffix = QStringLiteral(".backtrace");

// Everything the handler needs, formatted by start(): nothing may be allocated in a handler.
char markerPath[PATH_MAX];
char backtracePath[PATH_MAX];
char keyLine[kMaxKeyBytes + 8];
size_t keyLineLength = 0;
alignas(16) char alternateStack[64 * 1024];
volatile sig_atomic_t handling = 0;

template <size_t N>
bool storeText(char (&target)[N], const QByteArray &text)
{
    if (text.size() >= qsizetype(N))
        return false;
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = '\0';
    return true;
}

void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

// Decimal digits by hand: the C library's formatting is not async-signal-safe.
size_t formatNumber(int value, char *out)
{
    char digits[12];
    size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    std::reverse_copy(digits, digits + count, out);
    return count;
}

void writeMarker(int signo)
{
    const int fd = ::open(markerPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[32] = "signal=";
    size_t length = 7;
    length += formatNumber(signo, line + length);
    line[length++] = '\n';
    writeAll(fd, line, length);
    writeAll(fd, keyLine, keyLineLength);
    ::close(fd);
}

void writeBacktrace()
{
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const int fd = ::open(backtracePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void onFatalSignal(int signo)
{
    // The marker first: it alone says that a crash happened, should the unwinding fail.
    if (!handling) {
        handling = 1;
        writeMarker(signo);
        writeBacktrace();
    }
    // SA_RESETHAND restored the default action: the signal ends the process as it would have.
    raise(signo);
}

// Without a stack of its own the handler cannot run after a stack overflow. A stack that is
// already in place (a sanitizer's) is kept: its owner may release it at thread exit.
void installAlternateStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
}

int markerSignal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("signal="))
            return line.mid(7).toInt();
    }
    return 0;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

// A report that cannot be moved is dropped rather than repeated at every launch.
void moveAside(const QDir &from, const QDir &to, const QString &name)
{
    const QString source = from.filePath(name);
    const QString target = to.filePath(name);
    // A pid reused by a later crash left a file of the same name behind.
    QFile::remove(target);
    if (!QFile::rename(source, target))
        QFile::remove(source);
}
}

bool KTCrashReporter::start(const QString &key)
{
    const QString folder = crashFolder();
    if (!KTAppPaths::ensurePrivateDir(folder)) {
        qCWarning(lcCrash).noquote() << QStringLiteral("cannot create %1; crashes go unrecorded").arg(folder);
        return false;
    }
    const QString base = QDir(folder).filePath(QStringLiteral("crash-%1").arg(::getpid()));
    if (!storeText(markerPath, QFile::encodeName(base + kMarkerSuffix))
        || !storeText(backtracePath, QFile::encodeName(base + kBacktraceSuffix))) {
        qCWarning(lcCrash).noquote() << QStringLiteral("the path %1 is too long; crashes go unrecorded").arg(base);
        return false;
    }
    const QByteArray line = "key=" + key.toUtf8().left(kMaxKeyBytes) + '\n';
    storeText(keyLine, line);
    keyLineLength = size_t(line.size());

    // The first call loads the unwinder, which allocates; the handler's call then does not.
    void *frame[1];
    backtrace(frame, 1);
    installAlternateStack();

    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signo : kFatalSignals)
        sigaction(signo, &action, nullptr);
    return true;
}

QString KTCrashReporter::crashFolder()
{
    return QDir(KTAppPaths::caches()).filePath(QStringLiteral("crashes"));
}

QStringList KTCrashReporter::reportPendingCrashes()
{
    const QDir folder(crashFolder());
    const QStringList markers =
        folder.entryList({QStringLiteral("crash-*") + kMarkerSuffix}, QDir::Files, QDir::Name);
    if (markers.isEmpty())
        return {};
    const QDir reported(folder.filePath(QStringLiteral("reported")));
    KTAppPaths::ensurePrivateDir(reported.path());

    QStringList backtraces;
    for (const QString &marker : markers) {
        const QString backtraceName = marker.chopped(kMarkerSuffix.size()) + kBacktraceSuffix;
        // 0 when the marker was cut short: the crash is still worth counting.
        const int signo = markerSignal(folder.filePath(marker));
        backtraces.append(readText(folder.filePath(backtraceName)));
        moveAside(folder, reported, marker);
        moveAside(folder, reported, backtraceName);
        qCWarning(lcCrash).noquote() << QStringLiteral("an earlier run ended with signal %1; backtrace in %2")
                                            .arg(signo)
                                            .arg(reported.filePath(backtraceName));
        KTAnalytics::shared().tagEvent(QStringLiteral("Crash"), {{QStringLiteral("signal"), signo}});
    }
    return backtraces;
}
