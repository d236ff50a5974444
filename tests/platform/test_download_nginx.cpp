// The download session against nginx: a pause in the middle of a rate-limited answer, then a
// continuation that nginx answers with 206 and only the rest of the file.
#include "DownloadTestSupport.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "platform/KTResumeData.h"

#include <gtest/gtest.h>

TEST(DownloadFromNginx, PauseInTheMiddleThenContinueWithTheRest)
{
    SKIP_UNLESS_INSTALLED(!NginxServer::program().isEmpty(), "nginx");
    const QString root = TestSupport::makeTempDir(QStringLiteral("nginx-root"));
    const QByteArray bytes = randomBytes(4 * 1024 * 1024 + 3, 11);
    ASSERT_TRUE(writeFile(root + QStringLiteral("/media/loop.mov"), bytes));
    // The third value sets the rate limit the pause relies on: without it, 4 MiB from a local
    // server could arrive before the test gets to pause. The redirect test passes 0 because it
    // downloads in one go.
    NginxServer nginx({root, TestSupport::makeTempDir(QStringLiteral("nginx")), 2 * 1024 * 1024});
    ASSERT_TRUE(nginx.isRunning()) << nginx.errorString().toStdString();

    const QString partialFolder = TestSupport::makeTempDir(QStringLiteral("partial"));
    const QString destination = TestSupport::makeTempDir(QStringLiteral("destination")) + QStringLiteral("/loop.mov");
    KTDownloadSession session(partialFolder);
    const DownloadRun first = DownloadRun::make(session, QNetworkRequest(nginx.urlOf(QStringLiteral("media/loop.mov"))), destination);
    first.task->resume();
    // Two fifths of 4194307 bytes is 1677722 in integer arithmetic, so the pause comes well inside
    // the body, with more than half still to arrive.
    ASSERT_TRUE(waitUntil([&] { return first.task->bytesReceived() >= bytes.size() * 2 / 5; }));
    const auto resumeData = first.pause();
    ASSERT_TRUE(resumeData.has_value());
    const auto partial = KTResumeData::decode(*resumeData);
    ASSERT_TRUE(partial);
    // If the whole file had arrived before the pause, there would be no rest to ask for and the
    // checks for 206 would mean nothing.
    ASSERT_LT(partial->bytesOnDisk, bytes.size());

    const DownloadRun second = DownloadRun::fromResumeData(session, *resumeData, destination);
    second.task->resume();
    ASSERT_TRUE(second.finish());
    EXPECT_FALSE(second.outcome->error.isError()) << second.outcome->error.message.toStdString();
    EXPECT_EQ(second.outcome->response.statusCode, 206);
    // The expected length is that of the whole file, although the body of a 206 holds only the
    // rest.
    EXPECT_EQ(second.outcome->response.expectedLength, bytes.size());
    EXPECT_TRUE(fileBytes(destination) == bytes);
    // The second task counts just the bytes it fetched itself, not those the first one left on
    // disk.
    EXPECT_EQ(second.task->bytesReceived(), bytes.size() - partial->bytesOnDisk);
    EXPECT_EQ(filesIn(partialFolder), QStringList());

    const QList<NginxServer::Transfer> log = nginx.accessLog();
    // Exactly two requests: the paused one and its continuation. A third would mean that the
    // session had asked again.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].status, 200);
    EXPECT_TRUE(log[0].range.isEmpty());
    EXPECT_EQ(log[1].status, 206);
    // The range is open-ended and starts at the first byte not on disk. Offsets count from zero,
    // so that is the number of bytes already held.
    EXPECT_EQ(log[1].range, QStringLiteral("bytes=%1-").arg(partial->bytesOnDisk));
    EXPECT_EQ(log[1].bodyBytes, bytes.size() - partial->bytesOnDisk);
}

TEST(DownloadFromNginx, FollowsARedirect)
{
    SKIP_UNLESS_INSTALLED(!NginxServer::program().isEmpty(), "nginx");
    const QString root = TestSupport::makeTempDir(QStringLiteral("nginx-root"));
    const QByteArray bytes = randomBytes(300 * 1024, 12);
    ASSERT_TRUE(writeFile(root + QStringLiteral("/media/beauty.jpg"), bytes));
    NginxServer nginx({root, TestSupport::makeTempDir(QStringLiteral("nginx")), 0});
    ASSERT_TRUE(nginx.isRunning()) << nginx.errorString().toStdString();

    KTDownloadSession session(TestSupport::makeTempDir(QStringLiteral("partial")));
    const QString destination = TestSupport::makeTempDir(QStringLiteral("destination")) + QStringLiteral("/beauty.jpg");
    // nginx answers an address below moved/ with a redirect to the same path without that prefix;
    // the response must report the address that was finally reached.
    const DownloadRun run = DownloadRun::make(session, QNetworkRequest(nginx.urlOf(QStringLiteral("moved/media/beauty.jpg"))), destination);
    run.task->resume();
    ASSERT_TRUE(run.finish());
    EXPECT_FALSE(run.outcome->error.isError()) << run.outcome->error.message.toStdString();
    EXPECT_EQ(run.outcome->response.url, nginx.urlOf(QStringLiteral("media/beauty.jpg")));
    // The head of the final answer, not of the redirect's.
    EXPECT_EQ(run.outcome->response.mimeType, QByteArray("image/jpeg"));
    EXPECT_EQ(run.outcome->response.statusCode, 200);
    EXPECT_TRUE(fileBytes(destination) == bytes);
}
