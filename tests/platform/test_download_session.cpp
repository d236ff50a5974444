// The download session against the development service: whole files, failures, pauses and
// continuations (Range with If-Range), the cases where a continuation must start over, resume
// data from another session or of no use, cancels, and progress from a slow server.
#include "DevServer.h"
#include "DownloadTestSupport.h"
#include "TestSupport.h"

#include "platform/KTDispatch.h"
#include "platform/KTResumeData.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMutex>

#include <gtest/gtest.h>

namespace {
// One server and one catalogue folder serve the whole suite, while each test gets its own partial
// folder, destination and session. A typical test puts a file on the server with serve, sets how
// it is answered with rule, runs a DownloadRun, then checks its outcome, the folders and the
// server's log of requests.
class DownloadSession : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        catalogue = TestSupport::makeTempDir(QStringLiteral("download-catalogue"));
        // The server serves the content folder it finds when it starts.
        QDir(catalogue).mkpath(QStringLiteral("content"));
        server = std::make_unique<DevServer>(catalogue);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        // Rules and logged requests live in the shared server, so they are cleared here; otherwise
        // one test's throttling or request counts would reach the next.
        ASSERT_EQ(server->control(QStringLiteral("reset")).status, 200);
        partialFolder = TestSupport::makeTempDir(QStringLiteral("partial"));
        destination = TestSupport::makeTempDir(QStringLiteral("destination")) + QStringLiteral("/file.bin");
        session = std::make_unique<KTDownloadSession>(partialFolder);
    }
    void TearDown() override { session.reset(); }

    // Puts a file of `size` random bytes on the server; its contents.
    static QByteArray serve(const QString &name, qsizetype size, quint32 seed = 1)
    {
        const QByteArray bytes = randomBytes(size, seed);
        EXPECT_TRUE(writeFile(catalogue + QStringLiteral("/content/") + name, bytes));
        return bytes;
    }
    // Resolving a relative name replaces what follows the last slash of the base, so the base must
    // end in a slash for the name to land inside the content folder.
    static QUrl urlOf(const QString &name) { return server->contentBase().resolved(QUrl(name)); }
    static QString serverPath(const QString &name) { return QStringLiteral("/content/") + name; }

    // The rule is taken by value because the path is added to it. A failed ASSERT here leaves only
    // this helper; the calling test goes on.
    static void rule(const QString &name, QJsonObject rule)
    {
        rule.insert(QStringLiteral("path"), serverPath(name));
        ASSERT_EQ(server->control(QStringLiteral("rule"), rule).status, 200);
    }
    // The requests the server saw for a file.
    static QList<QJsonObject> requestsFor(const QString &name)
    {
        QList<QJsonObject> found;
        for (const QJsonValue &entry : server->requests()) {
            if (entry[QStringLiteral("path")].toString() == serverPath(name))
                found.append(entry.toObject());
        }
        return found;
    }
    static QString headerOf(const QJsonObject &request, const char *name)
    {
        // A header the request did not carry gives an empty string, which the tests compare with
        // QString() to show that no range was asked for.
        return request[QStringLiteral("headers")][QLatin1String(name)].toString();
    }

    // The task comes back suspended, so a test can attach observers before it calls resume.
    DownloadRun download(const QString &name) { return DownloadRun::make(*session, QNetworkRequest(urlOf(name)), destination); }

    // Starts a download slowed down to `rate` bytes a second and pauses it once a third has
    // arrived; the resume data.
    QByteArray pausedMidway(const QString &name, qsizetype size, int rate = 256 * 1024)
    {
        // With a count of 1 the rule is used up by this download, so the continuation runs at full
        // speed.
        rule(name, {{QStringLiteral("throttle"), rate}, {QStringLiteral("count"), 1}});
        const DownloadRun run = download(name);
        run.task->resume();
        // For 1048581 bytes a third is 349527, which takes about 1.3 of the 4 seconds at 256 KiB a
        // second. The remaining time lets the pause land before the end.
        EXPECT_TRUE(waitUntil([&] { return run.task->bytesReceived() >= size / 3; }));
        const auto resumeData = run.pause();
        EXPECT_TRUE(resumeData.has_value());
        // A pause ends its task with the same code as a cancel; what sets it apart is the resume
        // data. The destination is asked for only when a file is complete.
        EXPECT_EQ(run.outcome->error.code, KTDownloadError::Cancelled);
        EXPECT_FALSE(run.outcome->destinationAsked);
        // After a pause without resume data the caller gets an empty array, which does not decode,
        // so the caller's own check stops the test.
        return resumeData.value_or(QByteArray());
    }

    static QString catalogue;
    static std::unique_ptr<DevServer> server;
    QString partialFolder;
    QString destination;
    std::unique_ptr<KTDownloadSession> session;
};

QString DownloadSession::catalogue;
std::unique_ptr<DevServer> DownloadSession::server;

QByteArray sha256(const QByteArray &bytes)
{
    // Large files are compared by digest, 64 hex digits whatever their size.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
}

TEST_F(DownloadSession, WholeFileReplacesTheDestination)
{
    const QByteArray bytes = serve(QStringLiteral("whole.bin"), 3 * 1024 * 1024 + 17);
    // The older file has to be there beforehand, since the download must replace it rather than
    // fail on it.
    ASSERT_TRUE(writeFile(destination, "an older file"));
    const DownloadRun run = download(QStringLiteral("whole.bin"));
    // Atomic because the observer is called on another thread than the one that reads the value
    // below.
    std::atomic<double> lastFraction{0};
    run.task->progress()->observeFractionCompleted([&](double fraction) { lastFraction = fraction; });
    EXPECT_EQ(run.task->state(), KTDownloadTask::State::Suspended);
    run.task->resume();
    ASSERT_TRUE(run.finish());

    EXPECT_FALSE(run.outcome->error.isError()) << run.outcome->error.message.toStdString();
    EXPECT_EQ(run.outcome->filePath, destination);
    EXPECT_EQ(sha256(fileBytes(destination)), sha256(bytes));
    EXPECT_EQ(run.outcome->response.statusCode, 200);
    EXPECT_EQ(run.outcome->response.expectedLength, bytes.size());
    EXPECT_EQ(run.outcome->response.mimeType, QByteArray("application/octet-stream"));
    EXPECT_EQ(run.outcome->response.url, urlOf(QStringLiteral("whole.bin")));
    EXPECT_TRUE(run.outcome->completedOnMainThread);
    // The destination is asked for off the main thread, while completion is reported on it, so the
    // two callbacks must not share data without care.
    EXPECT_FALSE(run.outcome->destinationOnMainThread);
    EXPECT_EQ(lastFraction.load(), 1.0);
    EXPECT_EQ(run.task->progress()->completedUnitCount(), bytes.size());
    EXPECT_EQ(run.task->bytesReceived(), bytes.size());
    EXPECT_EQ(run.task->state(), KTDownloadTask::State::Completed);
    EXPECT_TRUE(filesIn(partialFolder).isEmpty());
    EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle());
}

TEST_F(DownloadSession, FailuresLeaveNoFile)
{
    // An empty rule leaves the server's behaviour alone, and a timeout of 0 leaves the request's
    // default in place.
    const struct {
        const char *name;
        QJsonObject rule;
        int timeoutMs;
        int code;
    } cases[] = {
        {"missing.bin", {}, 0, KTDownloadError::BadServerResponse},
        {"error.bin", {{QStringLiteral("fail"), 1}, {QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("not the file")}}, 0,
         KTDownloadError::BadServerResponse},
        {"unavailable.bin", {{QStringLiteral("fail"), 1}, {QStringLiteral("status"), 503}}, 0, KTDownloadError::BadServerResponse},
        // Nothing arrives for longer than the request allows.
        {"silent.bin", {{QStringLiteral("delay_ms"), 3000}}, 300, KTDownloadError::TimedOut},
        // The connection drops before any byte of the body: nothing to continue.
        {"cut.bin", {{QStringLiteral("drop_after"), 0}}, 0, KTDownloadError::NetworkConnectionLost},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        // This one name is never put on the server, so the failure comes from the missing file
        // itself and needs no rule.
        if (name != QLatin1String("missing.bin"))
            serve(name, 200 * 1024);
        if (!c.rule.isEmpty())
            rule(name, c.rule);
        QNetworkRequest request(urlOf(name));
        // 300 ms against an answer held back for 3000 ms: the limit runs out long before the first
        // byte.
        if (c.timeoutMs > 0)
            request.setTransferTimeout(c.timeoutMs);
        const DownloadRun run = DownloadRun::make(*session, request, destination);
        run.task->resume();
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.outcome->error.code, c.code) << run.outcome->error.message.toStdString();
        EXPECT_TRUE(run.outcome->error.resumeData.isEmpty());
        EXPECT_TRUE(run.outcome->filePath.isEmpty());
        // An error answer may have a body, as error.bin does, but that body must never be offered
        // a destination or saved as the file.
        EXPECT_FALSE(run.outcome->destinationAsked);
        EXPECT_FALSE(QFile::exists(destination));
        EXPECT_EQ(filesIn(partialFolder), QStringList());
    }
}

// Nothing is left behind when the bytes cannot be written or moved to their destination.
TEST_F(DownloadSession, WriteFailuresReportCannotWriteFile)
{
    const QString name = QStringLiteral("unwritable.bin");
    serve(name, 100 * 1024, 9);
    // A path below a plain file can be neither created nor written, so it makes writing fail
    // without any change to permissions.
    const QString aFile = TestSupport::makeTempDir(QStringLiteral("blocker")) + QStringLiteral("/file");
    ASSERT_TRUE(writeFile(aFile, "a file, not a folder"));
    const struct {
        const char *name;
        QString partialFolder;
        QString destination;
    } cases[] = {
        {"partial folder inside a file", aFile + QStringLiteral("/partial"), destination},
        {"destination inside a file", partialFolder, aFile + QStringLiteral("/file.bin")},
        {"no destination", partialFolder, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The partial folder is fixed when a session is made, so each case needs a session of its
        // own.
        KTDownloadSession own(c.partialFolder);
        const DownloadRun run = DownloadRun::make(own, QNetworkRequest(urlOf(name)), c.destination);
        run.task->resume();
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.outcome->error.code, KTDownloadError::CannotWriteFile) << run.outcome->error.message.toStdString();
        EXPECT_TRUE(run.outcome->error.resumeData.isEmpty());
        EXPECT_TRUE(run.outcome->filePath.isEmpty());
        // In the last two cases the bytes arrive in full and only the move fails; the partial file
        // has to be deleted then as well.
        EXPECT_EQ(filesIn(partialFolder), QStringList());
    }
    EXPECT_EQ(fileBytes(aFile), QByteArray("a file, not a folder"));
}

// A connection that drops mid-body fails the task, and the error's resume data continues
// where the body stopped.
TEST_F(DownloadSession, DroppedConnectionFailsWithDataToContinue)
{
    const QByteArray bytes = serve(QStringLiteral("dropped.bin"), 1024 * 1024, 2);
    // 307200 of 1048576 bytes arrive, which leaves 741376 for the retry.
    const qint64 dropAfter = 300 * 1024;
    // The count of 1 keeps the retry from being cut off as well.
    rule(QStringLiteral("dropped.bin"), {{QStringLiteral("drop_after"), dropAfter}, {QStringLiteral("count"), 1}});
    const DownloadRun failed = download(QStringLiteral("dropped.bin"));
    failed.task->resume();
    ASSERT_TRUE(failed.finish());
    EXPECT_EQ(failed.outcome->error.code, KTDownloadError::NetworkConnectionLost) << failed.outcome->error.message.toStdString();
    EXPECT_FALSE(failed.outcome->destinationAsked);
    ASSERT_FALSE(failed.outcome->error.resumeData.isEmpty());
    const auto partial = KTResumeData::decode(failed.outcome->error.resumeData);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->bytesOnDisk, dropAfter);
    // The partial file must be an exact prefix of the served file, because the retry appends to it
    // without fetching those bytes again.
    EXPECT_EQ(fileBytes(partial->partialPath), bytes.left(dropAfter));

    const DownloadRun retry = DownloadRun::fromResumeData(*session, failed.outcome->error.resumeData, destination);
    retry.task->resume();
    ASSERT_TRUE(retry.finish());
    EXPECT_FALSE(retry.outcome->error.isError()) << retry.outcome->error.message.toStdString();
    EXPECT_EQ(retry.outcome->response.statusCode, 206);
    EXPECT_EQ(retry.task->bytesReceived(), bytes.size() - dropAfter);
    // The server's own count of body bytes confirms what the client reports: the first part was
    // not sent twice.
    EXPECT_EQ(requestsFor(QStringLiteral("dropped.bin")).constLast()[QStringLiteral("sent")].toInteger(), bytes.size() - dropAfter);
    EXPECT_EQ(sha256(fileBytes(destination)), sha256(bytes));
    EXPECT_EQ(filesIn(partialFolder), QStringList());
}

// A pause keeps the partial file; the continuation asks for the rest only, with the entity
// tag as If-Range, in the same session or in a new one (as after a restart of the app).
TEST_F(DownloadSession, PauseThenContinueFetchesOnlyTheRest)
{
    for (const bool newSession : {false, true}) {
        SCOPED_TRACE(newSession ? "new session" : "same session");
        // Each round has its own file name, so the log for that name holds exactly the two
        // requests of the round.
        const QString name = newSession ? QStringLiteral("paused-restart.bin") : QStringLiteral("paused.bin");
        const QByteArray bytes = serve(name, 1024 * 1024 + 5, 3);
        // The first round leaves a finished file here, which would break the second round's check
        // that a pause creates no destination.
        QFile::remove(destination);
        const QByteArray resumeData = pausedMidway(name, bytes.size());
        const auto partial = KTResumeData::decode(resumeData);
        ASSERT_TRUE(partial);
        EXPECT_GT(partial->bytesOnDisk, 0);
        EXPECT_LT(partial->bytesOnDisk, bytes.size());
        EXPECT_EQ(filesIn(partialFolder), QStringList{QFileInfo(partial->partialPath).fileName()});
        EXPECT_EQ(fileBytes(partial->partialPath), bytes.left(partial->bytesOnDisk));
        EXPECT_FALSE(QFile::exists(destination));
        // The new session is built on the same folder before the old one is destroyed. Neither
        // step may remove the partial file, because the continuation below still needs it.
        if (newSession)
            session = std::make_unique<KTDownloadSession>(partialFolder);

        const DownloadRun run = DownloadRun::fromResumeData(*session, resumeData, destination);
        run.task->resume();
        ASSERT_TRUE(run.finish());
        EXPECT_FALSE(run.outcome->error.isError()) << run.outcome->error.message.toStdString();
        EXPECT_EQ(sha256(fileBytes(destination)), sha256(bytes));
        EXPECT_EQ(run.outcome->response.statusCode, 206);
        // The byte count covers this task's share only, while the fraction below is measured
        // against the whole file and so reaches 1.0.
        EXPECT_EQ(run.task->bytesReceived(), bytes.size() - partial->bytesOnDisk);
        EXPECT_EQ(run.task->progress()->fractionCompleted(), 1.0);
        const QList<QJsonObject> requests = requestsFor(name);
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(headerOf(requests[1], "Range"), QStringLiteral("bytes=%1-").arg(partial->bytesOnDisk));
        // If-Range lets the server send the rest only while the entity tag still matches;
        // otherwise it answers with the whole file, and old and new bytes are never joined.
        EXPECT_EQ(headerOf(requests[1], "If-Range"), QString::fromLatin1(partial->entityTag));
        EXPECT_EQ(requests[1][QStringLiteral("sent")].toInteger(), bytes.size() - partial->bytesOnDisk);
        EXPECT_EQ(filesIn(partialFolder), QStringList());
    }
}

// Continuations that cannot go on from the partial file fetch the whole file again, once.
TEST_F(DownloadSession, ContinuationStartsOverWhenThePartialFileCannotBeContinued)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("elsewhere")) + QStringLiteral("/other.partial");
    // Each case pauses a download, spoils something, then continues. In ranges, "bytes=" stands
    // for a request that tried to continue and an empty string for one that asked for the whole
    // file. Two entries mean that the first attempt was refused and a second one followed.
    const struct {
        const char *name;
        // Changes the server's file or the resume data; the file the download must end with.
        std::function<QByteArray(KTResumeData &resume, const QByteArray &served)> change;
        QStringList ranges;  // the Range header of each request for the continuation
    } cases[] = {
        {"changed.bin",
         [](KTResumeData &, const QByteArray &) { return serve(QStringLiteral("changed.bin"), 700 * 1024, 99); },
         {QStringLiteral("bytes=")}},
        // A server that ignores the range (here: a validator it no longer has) sends it all.
        {"stale.bin",
         [](KTResumeData &resume, const QByteArray &served) {
             // The tag no longer matches the server's, so the range is ignored and the answer is a
             // 200 with all the bytes.
             resume.entityTag = "\"stale\"";
             return served;
         },
         {QStringLiteral("bytes=")}},
        // Unsatisfiable: the partial file claims more than the server's file has.
        {"beyond.bin",
         [](KTResumeData &resume, const QByteArray &served) {
             // The file on disk has to grow too, or the claim would fail the length check that
             // short-partial.bin tests and no range would be sent. With 921600 bytes appended to
             // the paused part, the claim of 921610 is covered on disk, yet it starts past the end
             // of the server's 921600 bytes.
             QFile file(resume.partialPath);
             EXPECT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(served.size(), 'x'));
             resume.bytesOnDisk = served.size() + 10;
             return served;
         },
         {QStringLiteral("bytes="), QString()}},
        {"missing-partial.bin",
         [](KTResumeData &resume, const QByteArray &served) {
             // With no file to append to, the session must ask for everything at once instead of
             // sending a range.
             QFile::remove(resume.partialPath);
             return served;
         },
         {QString()}},
        {"short-partial.bin",
         [](KTResumeData &resume, const QByteArray &served) {
             // Half the claimed bytes are gone. Continuing at the claimed offset would leave a
             // gap, so the partial file is given up before any request is made.
             QFile file(resume.partialPath);
             file.resize(resume.bytesOnDisk / 2);
             return served;
         },
         {QString()}},
        // Only files of the session's own folder are written to.
        {"outside.bin",
         [outside](KTResumeData &resume, const QByteArray &served) {
             // The moved file is complete up to the claimed length, so its location is the one
             // reason to refuse it.
             QFile::rename(resume.partialPath, outside);
             resume.partialPath = outside;
             return served;
         },
         {QString()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        const QByteArray served = serve(name, 900 * 1024, 4);
        auto resume = KTResumeData::decode(pausedMidway(name, served.size()));
        ASSERT_TRUE(resume);
        // The change comes after the pause, so the resume data describes a state that no longer
        // holds. What it returns is the content the destination must end up with.
        const QByteArray expected = c.change(*resume, served);
        const QByteArray outsideBefore = fileBytes(outside);
        // Clears the log of the paused download, so that the ranges collected below belong to the
        // continuation alone.
        ASSERT_EQ(server->control(QStringLiteral("reset")).status, 200);

        const DownloadRun run = DownloadRun::fromResumeData(*session, resume->encoded(), destination);
        run.task->resume();
        ASSERT_TRUE(run.finish());
        EXPECT_FALSE(run.outcome->error.isError()) << run.outcome->error.message.toStdString();
        EXPECT_EQ(run.outcome->response.statusCode, 200);
        EXPECT_EQ(sha256(fileBytes(destination)), sha256(expected));
        QStringList ranges;
        // Just the first six characters are kept, because the offset after "bytes=" depends on
        // when the pause landed.
        for (const QJsonObject &request : requestsFor(name))
            ranges.append(headerOf(request, "Range").left(6));
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(filesIn(partialFolder), QStringList());
        // The file outside the folder must be neither appended to nor deleted, even though the
        // resume data names it.
        EXPECT_EQ(fileBytes(outside), outsideBefore);
    }
}

TEST_F(DownloadSession, UnreadableResumeDataFailsTheTask)
{
    // Each of these maps is spoiled in one respect: here the version, then a missing address, then
    // a scheme that is not HTTP.
    QCborMap newerFormat{{QStringLiteral("version"), 2}, {QStringLiteral("url"), urlOf(QStringLiteral("x")).toString()}};
    QCborMap noAddress{{QStringLiteral("version"), 1}, {QStringLiteral("bytes"), 10}};
    QCborMap otherScheme{{QStringLiteral("version"), 1}, {QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}};
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"not CBOR", QByteArrayLiteral("\xff\x00garbage")},
        {"not a map", QCborValue(42).toCbor()},
        {"newer format", newerFormat.toCborValue().toCbor()},
        {"no address", noAddress.toCborValue().toCbor()},
        {"not HTTP", otherScheme.toCborValue().toCbor()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Bad resume data still yields a task. The failure arrives through the usual completion
        // once it is resumed, so callers need no separate path for it.
        const DownloadRun run = DownloadRun::fromResumeData(*session, c.data, destination);
        run.task->resume();
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.outcome->error.code, KTDownloadError::Unknown);
        EXPECT_FALSE(run.outcome->destinationAsked);
        EXPECT_EQ(filesIn(partialFolder), QStringList());
    }
}

TEST_F(DownloadSession, CancelReportsCancelledAndDeletesThePartialFile)
{
    const QString name = QStringLiteral("cancelled.bin");
    const QByteArray bytes = serve(name, 1024 * 1024, 5);
    // The session-wide cancel stands last because the cases share one session, and no later case
    // then has to start a download in it.
    const struct {
        const char *name;
        std::function<void(const DownloadRun &)> cancel;
        bool start;
    } cases[] = {
        {"running", [](const DownloadRun &run) { run.task->cancel(); }, true},
        {"suspended", [](const DownloadRun &run) { run.task->cancel(); }, false},
        {"whole session", [this](const DownloadRun &) { session->invalidateAndCancel(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // At 128 KiB a second the 1 MiB file needs 8 seconds, so a started download is still in
        // the middle of its body when it is cancelled.
        rule(name, {{QStringLiteral("throttle"), 128 * 1024}});
        const DownloadRun run = download(name);
        if (c.start) {
            run.task->resume();
            // Waiting for the first bytes makes sure that a partial file exists; without one, the
            // empty folder after the cancel would prove nothing.
            ASSERT_TRUE(waitUntil([&] { return run.task->bytesReceived() > 0; }));
            EXPECT_EQ(filesIn(partialFolder).size(), 1);
        }
        c.cancel(run);
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.outcome->error.code, KTDownloadError::Cancelled);
        // Unlike a pause, a cancel hands out no resume data, so the partial file would have no
        // owner left and must go.
        EXPECT_TRUE(run.outcome->error.resumeData.isEmpty());
        EXPECT_EQ(run.task->state(), KTDownloadTask::State::Completed);
        EXPECT_FALSE(run.outcome->destinationAsked);
        EXPECT_EQ(filesIn(partialFolder), QStringList());
        // A cancelled task stays cancelled.
        run.task->resume();
        // Draining the queue gives anything that resume might have started a chance to show itself
        // before the folder is checked again.
        EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle());
        EXPECT_EQ(filesIn(partialFolder), QStringList());
    }
    EXPECT_FALSE(QFile::exists(destination));
}

// Cancelling a task made from resume data before it starts deletes the partial file: that is
// how a caller throws resume data away.
TEST_F(DownloadSession, CancellingUnstartedResumeDataDeletesItsFile)
{
    const QString name = QStringLiteral("discarded.bin");
    const QByteArray bytes = serve(name, 900 * 1024, 6);
    const QByteArray resumeData = pausedMidway(name, bytes.size());
    // The file must be there first, so that the empty folder at the end shows that the cancel
    // removed it.
    ASSERT_EQ(filesIn(partialFolder).size(), 1);
    const DownloadRun discarded = DownloadRun::fromResumeData(*session, resumeData, destination);
    discarded.task->cancel();
    ASSERT_TRUE(discarded.finish());
    EXPECT_EQ(discarded.outcome->error.code, KTDownloadError::Cancelled);
    EXPECT_EQ(filesIn(partialFolder), QStringList());
}

// Paused before the server answered, a download has no partial file; its resume data still
// names the request, and continuing it fetches the whole file.
TEST_F(DownloadSession, PauseBeforeTheAnswerKeepsTheRequest)
{
    const QString name = QStringLiteral("early.bin");
    const QByteArray bytes = serve(name, 300 * 1024, 7);
    // The two-second delay holds for the first request only; the continuation is answered at once.
    rule(name, {{QStringLiteral("delay_ms"), 2000}, {QStringLiteral("count"), 1}});
    const DownloadRun first = download(name);
    first.task->resume();
    // The logged request shows that the server has been asked, and the delay keeps its answer
    // back, so the pause lands between the two.
    ASSERT_TRUE(waitUntil([&] { return !requestsFor(name).isEmpty(); }));
    const auto resumeData = first.pause();
    ASSERT_TRUE(resumeData.has_value());
    // Both checks matter: the pause must deliver resume data, and that data must not be empty even
    // though no byte has arrived.
    ASSERT_FALSE(resumeData->isEmpty());
    EXPECT_EQ(filesIn(partialFolder), QStringList());

    const DownloadRun second = DownloadRun::fromResumeData(*session, *resumeData, destination);
    second.task->resume();
    ASSERT_TRUE(second.finish());
    EXPECT_FALSE(second.outcome->error.isError()) << second.outcome->error.message.toStdString();
    EXPECT_EQ(sha256(fileBytes(destination)), sha256(bytes));
    EXPECT_EQ(headerOf(requestsFor(name).constLast(), "Range"), QString());
}

// A slow server: the progress rises step by step to 1, observed on the delegate thread.
TEST_F(DownloadSession, ProgressFromASlowServerArrivesInOrder)
{
    const QString name = QStringLiteral("slow.bin");
    const QByteArray bytes = serve(name, 600 * 1024, 8);
    // 600 KiB at 400 KiB a second takes about 1.5 seconds, long enough for progress to come in
    // several steps.
    rule(name, {{QStringLiteral("throttle"), 400 * 1024}});
    const DownloadRun run = download(name);
    // Guards the list and the flag, which the observer writes on the delegate thread and the test
    // reads on its own.
    QMutex lock;
    QList<double> fractions;
    bool onMainThread = false;
    run.task->progress()->observeFractionCompleted([&](double fraction) {
        const QMutexLocker locker(&lock);
        fractions.append(fraction);
        // Once set, the flag stays set, so a single call on the main thread is enough to fail the
        // check at the end.
        onMainThread = onMainThread || KTDispatch::isMainThread();
    });
    run.task->resume();
    ASSERT_TRUE(run.finish());
    EXPECT_FALSE(run.outcome->error.isError()) << run.outcome->error.message.toStdString();
    EXPECT_EQ(sha256(fileBytes(destination)), sha256(bytes));
    // The observer is still registered at this point, so the values are read under the same lock.
    const QMutexLocker locker(&lock);
    // At least five steps, the first of them above 0 and below one half, rule out a progress that
    // jumps straight to the end.
    EXPECT_GE(fractions.size(), 5);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GT(fractions.constFirst(), 0.0);
    EXPECT_LT(fractions.constFirst(), 0.5);
    EXPECT_EQ(fractions.constLast(), 1.0);
    EXPECT_FALSE(onMainThread);
}
