/*
 * Turns the application's callback-driven calls into blocking ones with an exit code, and holds
 * the shared output and password handling. A command passes a starter function to awaitEndpoint,
 * which goes through awaitCall and waitForIdle to run the main queue, then either prints a failure
 * or calls the success function. Completions are delivered while that queue runs, so nothing
 * arrives without the wait.
 */
#include "CliSupport.h"

#include "platform/KTConfig.h"
#include "platform/KTDispatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <string>

int Cli::printJson(const QJsonValue &value)
{
    // A document holds an array or an object only; a bare string or number would come out as an
    // empty object.
    const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

std::optional<QStringList> Cli::withPasswordFromStdin(const QStringList &given, qsizetype count)
{
    // With a count of 2, "EMAIL --password-stdin" leaves one argument, which is 2 - 1, so a line
    // is read and appended as the second.
    QStringList arguments = given;
    // Left as given when it does not fit, so that the command answers with its usage.
    if (arguments.removeAll(QStringLiteral("--password-stdin")) == 0 || arguments.size() != count - 1)
        return given;
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    // Input with Windows line breaks would otherwise leave a carriage return at the end of the
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return std::nullopt;
    arguments.append(QString::fromStdString(line));
    return arguments;
}

int Cli::fail(const QString &message)
{
    QString line = message;
    // Error texts may span lines; blanks keep the promise of a single line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "savorlane-cli: %s\n", qPrintable(line));
    return 1;
}

QString Cli::describe(const std::shared_ptr<KTApiError> &error)
{
    if (!error)
        return QStringLiteral("no error");
    QString text = error->message.value_or(QString());
    // Without a message the status decides: 503 gives "the server answered 503", while 0 or -1
    // counts as unreachable.
    if (text.isEmpty())
        text = error->statusCode > 0 ? QStringLiteral("the server answered %1").arg(error->statusCode)
                                     : QStringLiteral("the service at %1 could not be reached").arg(KTConfig::apiBase().toString());
    if (error->type)
        text += QStringLiteral(" (%1)").arg(*error->type);
    return text;
}

bool Cli::waitForIdle()
{
    return KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(10));
}

std::optional<std::shared_ptr<KTApiError>> Cli::awaitCall(const ApiStart &start)
{
    // Kept apart from the error, because a null error means success and could not show that the
    // completion never ran.
    bool finished = false;
    std::shared_ptr<KTApiError> failure;
    start([&](const std::shared_ptr<KTApiError> &error) {
        finished = true;
        failure = error;
    });
    if (!waitForIdle() || !finished)
        return std::nullopt;
    return failure;
}

int Cli::awaitEndpoint(const QString &what, const ApiStart &start, const std::function<int()> &onSuccess)
{
    const auto outcome = awaitCall(start);
    if (!outcome)
        return fail(QStringLiteral("%1 failed: no answer from the service").arg(what));
    if (*outcome)
        return fail(QStringLiteral("%1 failed: %2").arg(what, describe(*outcome)));
    return onSuccess();
}
