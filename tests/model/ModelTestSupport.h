#pragma once

#include "core/KTDataManager.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"

#include <QJsonDocument>
#include <QVariantMap>

#include <gtest/gtest.h>

// Every model test runs against the process's real store file, through the default context.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDataManager::initialize(); }
    KTManagedObjectContext &context() { return KTDataManager::context(); }

    // A dictionary as the server's JSON gives it (nulls and all).
    static QVariantMap json(const char *text)
    {
        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(QByteArray(text), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << text;
        return document.toVariant().toMap();
    }
    static QVariantMap serverDate(const char *text)
    {
        return {{QStringLiteral("__type__"), QStringLiteral("date")}, {QStringLiteral("data"), QString::fromLatin1(text)}};
    }
};
