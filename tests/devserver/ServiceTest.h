#pragma once

#include "DevServer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>

// A catalogue folder for the service's tests: the fixture catalogue.json, content files of
// known bytes, and a file outside content/ with symbolic links pointing at it.
namespace ServiceFixture {
QString makeCatalogue();
// The bytes of the fixture's content file of `size` bytes: a pattern no range can fake.
QByteArray patternBytes(qsizetype size);
inline constexpr qsizetype loopSize = 100000;
inline const QString loopPath = QStringLiteral("roast/chicken/lemon/loop.mov");
QByteArray jsonBytes(const QJsonObject &object);
}

// One service per test suite on the fixture catalogue; each test starts from a reset.
class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static inline std::unique_ptr<DevServer> service;
    static inline QString catalogue;
};

// The error object of a reply, checked to have exactly the service's error shape.
::testing::AssertionResult hasErrorShape(const DevServer::Reply &reply);
QJsonObject errorOf(const DevServer::Reply &reply);
