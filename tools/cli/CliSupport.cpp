#include "CliSupport.h"

#include "platform/KTDispatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int Cli::printJson(const QJsonValue &value)
{
    const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

int Cli::fail(const QString &message)
{
    std::fprintf(stderr, "savorlane-cli: %s\n", qPrintable(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return 1;
}

QString Cli::describe(const std::shared_ptr<KTApiError> &error)
{
    if (!error)
        return QStringLiteral("no error");
    QString text = error->message.value_or(QString());
    if (text.isEmpty())
        text = error->statusCode > 0 ? QStringLiteral("the server answered %1").arg(error->statusCode)
                                     : QStringLiteral("the server could not be reached");
    if (error->type)
        text += QStringLiteral(" (%1)").arg(*error->type);
    return text;
}

bool Cli::waitForIdle()
{
    return KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(10));
}

int Cli::awaitEndpoint(const std::function<void(std::function<void(const std::shared_ptr<KTApiError> &)>)> &start,
                       const std::function<int()> &onSuccess)
{
    bool finished = false;
    std::shared_ptr<KTApiError> failure;
    start([&](const std::shared_ptr<KTApiError> &error) {
        finished = true;
        failure = error;
    });
    if (!waitForIdle() || !finished)
        return fail(QStringLiteral("no answer from the server"));
    if (failure)
        return fail(describe(failure));
    return onSuccess();
}
