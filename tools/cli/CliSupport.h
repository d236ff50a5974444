#pragma once

#include "network/KTApiError.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What every command shares: JSON on standard output, a one-line error on standard error,
// and waiting for the application's asynchronous work.
namespace Cli {
int printJson(const QJsonValue &value);
int fail(const QString &message);
QString describe(const std::shared_ptr<KTApiError> &error);
// Runs the main queue until every request, save and queued block has finished.
bool waitForIdle();
// Starts an endpoint and waits for its completion: 0 and `onSuccess`'s result, or a failure.
int awaitEndpoint(const std::function<void(std::function<void(const std::shared_ptr<KTApiError> &)>)> &start,
                  const std::function<int()> &onSuccess);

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
}
