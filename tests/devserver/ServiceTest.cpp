/*
 * Provides the shared setup for tests of the development server. A temporary catalogue is built
 * once per suite and served by one DevServer, whose state is reset before each test. The catalogue
 * mixes ordinary content with symbolic links that lead outside the content folder. The helpers at
 * the end check that an error reply has the agreed JSON form.
 */
#include "ServiceTest.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}
}

QByteArray ServiceFixture::patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 251 term breaks the 256-byte period: byte 0 is 0, but byte 256 is (1792 + 1) % 256 =
    // 1, so a range shifted by 256 bytes does not match.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) % 256);
    return bytes;
}

QByteArray ServiceFixture::jsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString ServiceFixture::makeCatalogue()
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("devserver-catalogue"));
    QFile::copy(QStringLiteral(DEVSERVER_FIXTURES "/catalogue.json"), root + QStringLiteral("/catalogue.json"));
    const QString recipe = root + QStringLiteral("/content/roast/chicken/lemon/");
    writeFile(recipe + QStringLiteral("loop.mov"), patternBytes(loopSize));
    // Each small file holds its own name, so a reply shows which file was served.
    for (const char *name : {"beauty.jpg", "thumbnail.jpg", "steps.zip", "hype/index.m3u8", "hype/segment0.ts",
                             "steps/01_video.m4v", "steps/01_audio.mp3"})
        writeFile(recipe + QLatin1String(name), QByteArray(name));
    writeFile(root + QStringLiteral("/secret.txt"), "outside the content folder");
    // The first two links lead out of the content folder, to a file and to the root directory; the
    // third stays inside it.
    QFile::link(root + QStringLiteral("/secret.txt"), recipe + QStringLiteral("outside.jpg"));
    QFile::link(root, recipe + QStringLiteral("up"));
    QFile::link(recipe + QStringLiteral("loop.mov"), root + QStringLiteral("/content/alias.mov"));
    return root;
}

void ServiceTest::SetUpTestSuite()
{
    catalogue = ServiceFixture::makeCatalogue();
    service = std::make_unique<DevServer>(catalogue);
    ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
}

void ServiceTest::TearDownTestSuite()
{
    service.reset();
}

void ServiceTest::SetUp()
{
    ASSERT_TRUE(service && service->isRunning());
    // The server is shared by the suite, so changes made by one test would otherwise reach the
    // next.
    ASSERT_EQ(service->control(QStringLiteral("reset")).status, 200);
}

QJsonObject errorOf(const DevServer::Reply &reply)
{
    // A missing or differently typed "error" gives an empty object, so callers need no check of
    // their own.
    return reply.json().object().value(QStringLiteral("error")).toObject();
}

::testing::AssertionResult hasErrorShape(const DevServer::Reply &reply)
{
    const QJsonObject body = reply.json().object();
    if (body.keys() != QStringList{QStringLiteral("error")})
        return ::testing::AssertionFailure() << "body is not {\"error\": ...}: " << reply.body.toStdString();
    const QStringList keys = errorOf(reply).keys();
    // QJsonObject::keys() is sorted, so this list must stay in that order. An extra key fails just
    // as a missing one does.
    const QStringList expected{QStringLiteral("__type__"), QStringLiteral("context"), QStringLiteral("message"),
                               QStringLiteral("property")};
    if (keys != expected)
        return ::testing::AssertionFailure() << "error keys differ: " << reply.body.toStdString();
    if (!errorOf(reply).value(QStringLiteral("__type__")).isString() || reply.status < 400)
        return ::testing::AssertionFailure() << "status " << reply.status << " body " << reply.body.toStdString();
    if (!reply.header("Content-Type").startsWith("application/json"))
        return ::testing::AssertionFailure() << "content type " << reply.header("Content-Type").toStdString();
    return ::testing::AssertionSuccess();
}
