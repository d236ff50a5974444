#pragma once

#include "DevServer.h"
#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "platform/KTDispatch.h"
#include "server/KTServerDataManager.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// One development service for the whole test binary, started before the server layer reads
// its addresses.
class ApiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!server) {
            server = new DevServer();
            KTDataManager::initialize();
            KTServerDataManager::initialize();
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        server->control(QStringLiteral("reset"));
        signOutLocally();
    }

    static void signOutLocally()
    {
        KTDataManager::session()->reset();
        KTDataManager::saveSession();
    }

    // Runs an endpoint and waits for its one completion.
    template <class Call>
    static std::shared_ptr<KTApiError> await(Call call)
    {
        int calls = 0;
        std::shared_ptr<KTApiError> result;
        call([&](const std::shared_ptr<KTApiError> &error) {
            ++calls;
            result = error;
        });
        EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        EXPECT_EQ(calls, 1) << "a completion runs exactly once";
        return result;
    }

    // The requests the service saw on API paths, as "METHOD path".
    static QStringList apiRequests()
    {
        QStringList seen;
        for (const QJsonValue &entry : server->requests()) {
            const QJsonObject request = entry.toObject();
            if (request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/api/")))
                seen.append(request.value(QStringLiteral("method")).toString() + QLatin1Char(' ')
                            + request.value(QStringLiteral("path")).toString());
        }
        return seen;
    }
    static QJsonObject lastApiRequest()
    {
        const QJsonArray all = server->requests();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            const QJsonObject request = all.at(i).toObject();
            if (request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/api/")))
                return request;
        }
        return {};
    }

    // The next answer for the API path ("logout", say) fails with `status`, and with `body` when
    // one is given (the service's own error body otherwise).
    static void failNextApiCall(const QString &path, int status, const std::optional<QString> &body = std::nullopt)
    {
        QJsonObject rule{{QStringLiteral("path"), QString(QStringLiteral("/api/") + path)},
                         {QStringLiteral("fail"), 1},
                         {QStringLiteral("status"), status}};
        if (body)
            rule.insert(QStringLiteral("body"), *body);
        server->control(QStringLiteral("rule"), rule);
    }

    static inline DevServer *server = nullptr;
};
