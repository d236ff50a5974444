#pragma once

#include "network/KTApiError.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What every command shares: JSON on standard output, a one-line error on standard error,
// and waiting for the application's asynchronous work.
namespace Cli {
using ApiCompletion = std::function<void(const std::shared_ptr<KTApiError> &)>;
using ApiStart = std::function<void(ApiCompletion)>;

int printJson(const QJsonValue &value);
// The arguments of a command that takes `count` of them, the last a password: "--password-stdin"
// anywhere stands for the first line of standard input (without its line break), which keeps
// the password out of the process list. Standard input is read only when the rest fits;
// nothing when it holds no password.
std::optional<QStringList> withPasswordFromStdin(const QStringList &given, qsizetype count);
// Writes `message` as the one line on standard error and gives the exit code 1.
int fail(const QString &message);
QString describe(const std::shared_ptr<KTApiError> &error);
// Runs the main queue until every request, save and queued block has finished.
bool waitForIdle();
// Starts an endpoint and waits for its completion: its error (null on success), or nothing
// when it never answered.
std::optional<std::shared_ptr<KTApiError>> awaitCall(const ApiStart &start);
// The same, as a command's outcome: `onSuccess`'s result, or a failure naming `what` failed.
int awaitEndpoint(const QString &what, const ApiStart &start, const std::function<int()> &onSuccess);

int sync(const QStringList &arguments);
int list(const QStringList &arguments);
int search(const QStringList &arguments);
int registerAccount(const QStringList &arguments);
int login(const QStringList &arguments);
int logout(const QStringList &arguments);
int whoami(const QStringList &arguments);
int windows(const QStringList &arguments);
int discount(const QStringList &arguments);
int order(const QStringList &arguments);
int download(const QStringList &arguments);
int queue(const QStringList &arguments);
int remove(const QStringList &arguments);
}
