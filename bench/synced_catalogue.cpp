/*
 * Builds the synced root in the constructor by running three steps in order: generate, serve,
 * sync. A step starts only if the one before it succeeded; the first failure leaves its text in
 * error and ready stays false. The constructor blocks until the sync has ended or a step has
 * failed.
 */
#include "synced_catalogue.h"

#include <QProcess>

namespace {
// Runs a program to its end; its standard error when it fails, empty otherwise.
QString run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not start, so this covers a
    // missing program, 600000 ms (ten minutes) without an end, a crash and a nonzero exit code.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}
}

SyncedCatalogue::SyncedCatalogue(int count)
{
    const QString served = scratch.filePath(QStringLiteral("served"));
    error = run(QStringLiteral("python3"),
                {QStringLiteral(SAVORLANE_SOURCE_DIR "/tools/make-sample-catalogue"), QStringLiteral("--bulk"),
                 QString::number(count), QStringLiteral("--out"), served},
                QProcessEnvironment::systemEnvironment());
    if (!error.isEmpty())
        return;
    // The member is declared after scratch, so it is destroyed before the directory it serves is
    // removed.
    server = std::make_unique<DevServer>(served, DevServer::defaultCertificates(), false);
    if (!server->isRunning()) {
        error = server->errorString();
        return;
    }
    error = run(QStringLiteral(SAVORLANE_CLI), {QStringLiteral("sync"), QStringLiteral("--wait-assets")}, environment());
    ready = error.isEmpty();
}

QProcessEnvironment SyncedCatalogue::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAVORLANE_HOME"), home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
    return env;
}
