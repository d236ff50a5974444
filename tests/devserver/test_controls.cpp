// The test controls: failing, delaying, cutting short and slowing down the answers for a
// path, holding API calls, the request log, and changing the catalogue for sync tests.
#include "ServiceTest.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using ServiceFixture::jsonBytes;
using ServiceFixture::loopPath;
using ServiceFixture::loopSize;
using ServiceFixture::patternBytes;

namespace {
// The leading slash matters: a rule whose path does not start with one is refused, as the row with
// "api/relative" in MalformedControlsAreRefused shows.
const QString loopUrlPath = QStringLiteral("/content/") + loopPath;

// Shared helpers for driving the service. A test first changes the service through a control call,
// then sends ordinary requests and looks at what comes back, so the order of calls within a test
// is part of what it checks.
class Controls : public ServiceTest {
protected:
    // Callers assert status 200 on the reply before going on, because a refused rule would make
    // the expectations after it fail for a misleading reason.
    DevServer::Reply rule(const QJsonObject &body) { return service->control(QStringLiteral("rule"), body); }

    DevServer::Reply get(const QString &absolutePath, const DevServer::Headers &headers = {})
    {
        // Paths under /api/ go to the API server and others, including /_control/, to the content
        // server. The path is absolute, so resolving it keeps only the scheme, host and port of
        // the base.
        const QUrl base = absolutePath.startsWith(QLatin1String("/api/")) ? service->apiBase() : service->contentBase();
        return service->send("GET", base.resolved(QUrl(absolutePath)), {}, headers);
    }

    // Each call sends a fresh request, so two lines that use it may see different moments of the
    // service.
    QJsonObject stats() { return get(QStringLiteral("/_control/stats")).json().object(); }

    // Keeps the order of the array, which the sync test relies on. A recipe without a uuid adds an
    // empty string instead of being skipped, so it still shows up in a comparison.
    static QStringList uuidsOf(const QJsonArray &recipes)
    {
        QStringList uuids;
        for (const QJsonValue &recipe : recipes)
            uuids.append(recipe[QStringLiteral("uuid")].toString());
        return uuids;
    }
};

// Supplies a default limit of ten seconds, so that callers pass only the condition.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    return TestSupport::waitUntil(done, timeoutMs);
}

}

TEST_F(Controls, FailTheNextRequestsToAPath)
{
    const QString zip = QStringLiteral("/content/roast/chicken/lemon/steps.zip");
    // The number in `fail` is used up by matching requests: with 2, the first two get the given
    // status and body and the third is answered normally.
    ASSERT_EQ(rule({{QStringLiteral("path"), zip}, {QStringLiteral("fail"), 2}, {QStringLiteral("status"), 503},
                    {QStringLiteral("body"), QStringLiteral("busy")}}).status, 200);
    for (int i = 0; i < 2; ++i) {
        const DevServer::Reply failed = get(zip);
        EXPECT_EQ(failed.status, 503);
        EXPECT_EQ(failed.body, "busy");
    }
    // The third request shows that the rule has run out. The expected body is the fixture file's
    // content, which is its own file name.
    EXPECT_EQ(get(zip).body, "steps.zip");

    // Without a body an API path fails with the service's own error shape.
    ASSERT_EQ(rule({{QStringLiteral("path"), QStringLiteral("/api/recipes/current")}, {QStringLiteral("fail"), 1},
                    {QStringLiteral("status"), 500}}).status, 200);
    const DevServer::Reply failed = get(QStringLiteral("/api/recipes/current"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_TRUE(hasErrorShape(failed));
    // The single failure was spent by the request before, so the same path works again.
    EXPECT_EQ(get(QStringLiteral("/api/recipes/current")).status, 200);
}

TEST_F(Controls, DelayTheNextRequests)
{
    ASSERT_EQ(rule({{QStringLiteral("path"), QStringLiteral("/api/recipes/current")}, {QStringLiteral("delay_ms"), 1500},
                    {QStringLiteral("count"), 1}}).status, 200);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(get(QStringLiteral("/api/recipes/current")).status, 200);
    // restart() returns the elapsed time and starts again from zero, so the check below measures
    // the second request alone.
    EXPECT_GE(timer.restart(), 1500);
    EXPECT_EQ(get(QStringLiteral("/api/recipes/current")).status, 200);
    // The limit lies under the 1500 ms delay, so passing proves the delay was not applied again,
    // while an ordinary request still has a full second.
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(Controls, DropAfterCutsTheBodyAndARangeResumesIt)
{
    const QByteArray file = patternBytes(loopSize);
    // The count of 1 limits the cut to the first request. Without it the range request below could
    // be cut as well.
    ASSERT_EQ(rule({{QStringLiteral("path"), loopUrlPath}, {QStringLiteral("drop_after"), 30000}, {QStringLiteral("count"), 1}}).status, 200);
    const DevServer::Reply cut = get(loopUrlPath);
    // The client reports an error because the connection ends early, yet the bytes that did arrive
    // stay in the reply and are compared next.
    EXPECT_NE(cut.error, QNetworkReply::NoError);
    ASSERT_EQ(cut.body, file.left(30000));

    // Range offsets start at zero, so the 30000 bytes already received are 0 to 29999 and the rest
    // begins at 30000. Joining both parts must give the file with no gap and no overlap.
    const DevServer::Reply rest = get(loopUrlPath, {{"Range", "bytes=30000-"}});
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(cut.body + rest.body, file);

    // API answers are cut the same way.
    ASSERT_EQ(rule({{QStringLiteral("path"), QStringLiteral("/api/recipes/available")}, {QStringLiteral("drop_after"), 50}}).status, 200);
    const DevServer::Reply cutApi = get(QStringLiteral("/api/recipes/available"));
    EXPECT_NE(cutApi.error, QNetworkReply::NoError);
    // Exactly 50 bytes also means that the full answer is longer than that, since a shorter one
    // could not be cut here.
    EXPECT_EQ(cutApi.body.size(), 50);
}

TEST_F(Controls, ThrottleSlowsTheBody)
{
    struct Case {
        QString path;
        int bytesPerSecond;
    };
    const Case cases[] = {{loopUrlPath, 100000}, {QStringLiteral("/api/recipes/available"), 500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Measured before the rule is set, so this request runs at full speed and gives the size
        // that the slow answer must reach.
        const qsizetype size = get(c.path).body.size();
        ASSERT_EQ(rule({{QStringLiteral("path"), c.path}, {QStringLiteral("throttle"), c.bytesPerSecond}}).status, 200);
        // The lower bound is 70 percent of size divided by rate. For example, 1000 bytes at 500 a
        // second take 2000 ms, so at least 1400 ms must pass. There is no upper bound, so a busy
        // machine cannot fail the test by being slow.
        QElapsedTimer timer;
        timer.start();
        const DevServer::Reply slow = get(c.path);
        EXPECT_EQ(slow.status, 200);
        // Throttling may only delay the body, so its length has to match the unthrottled answer.
        EXPECT_EQ(slow.body.size(), size);
        // The first of about ten pieces a second leaves at once; the rest take their time.
        EXPECT_GE(timer.elapsed(), qint64(size) * 1000 / c.bytesPerSecond * 7 / 10);
    }
}

TEST_F(Controls, ResetClearsRulesAndTheLog)
{
    ASSERT_EQ(rule({{QStringLiteral("path"), loopUrlPath}, {QStringLiteral("fail"), 5}}).status, 200);
    // The rule names no status, so this also fixes 503 as the default. One of the five failures is
    // now spent and four are left, so the 200 at the end can only come from the reset.
    EXPECT_EQ(get(loopUrlPath).status, 503);
    ASSERT_EQ(service->control(QStringLiteral("reset")).status, 200);
    // An empty array also shows that the reset call does not log itself.
    EXPECT_EQ(service->requests(), QJsonArray());
    EXPECT_EQ(get(loopUrlPath).status, 200);
}

TEST_F(Controls, RequestLogKeepsOrderMethodsHeadersAndBodies)
{
    get(QStringLiteral("/api/recipes/current"), {{"MC-Session", "session-1"}, {"KT-Key", "key-1"}});
    // Kept in a variable because the log entry is compared with these exact bytes further down.
    const QByteArray credentials = jsonBytes({{QStringLiteral("email"), QStringLiteral("x@y.zz")}});
    service->api("POST", QStringLiteral("login"), credentials, {{"KT-Key", "key-2"}});
    get(loopUrlPath, {{"Range", "bytes=5-"}});

    const QJsonArray log = service->requests();
    // Exactly the three calls above: reading the log adds no entry. This is an assertion that
    // stops the test, since the entries are then read by index.
    ASSERT_EQ(log.size(), 3);
    const QJsonObject first = log[0].toObject();
    // Names which of the two servers took the call; the third entry below came in through the
    // other one.
    EXPECT_EQ(first[QStringLiteral("server")].toString(), QStringLiteral("api"));
    EXPECT_EQ(first[QStringLiteral("method")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(first[QStringLiteral("path")].toString(), QStringLiteral("/api/recipes/current"));
    EXPECT_EQ(first[QStringLiteral("headers")][QStringLiteral("MC-Session")].toString(), QStringLiteral("session-1"));
    EXPECT_EQ(first[QStringLiteral("headers")][QStringLiteral("KT-Key")].toString(), QStringLiteral("key-1"));

    const QJsonObject second = log[1].toObject();
    EXPECT_EQ(second[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    EXPECT_EQ(second[QStringLiteral("path")].toString(), QStringLiteral("/api/login"));
    EXPECT_EQ(second[QStringLiteral("headers")][QStringLiteral("KT-Key")].toString(), QStringLiteral("key-2"));
    // A key that is missing from a JSON object reads as undefined, for which isNull() is false.
    // The log therefore has to list this header with an explicit null when the request did not
    // send it.
    EXPECT_TRUE(second[QStringLiteral("headers")][QStringLiteral("MC-Session")].isNull());
    EXPECT_EQ(second[QStringLiteral("body")].toString().toUtf8(), credentials);

    const QJsonObject third = log[2].toObject();
    EXPECT_EQ(third[QStringLiteral("server")].toString(), QStringLiteral("content"));
    EXPECT_EQ(third[QStringLiteral("headers")][QStringLiteral("Range")].toString(), QStringLiteral("bytes=5-"));
    // Counts the body bytes sent for this request and not the file size: a range from offset 5
    // leaves out bytes 0 to 4.
    EXPECT_EQ(third[QStringLiteral("sent")].toInteger(), loopSize - 5);
}

TEST_F(Controls, HoldKeepsCallsInFlightUntilRelease)
{
    // With a count of 2, two of the three calls below are held and the remaining one is answered
    // at once.
    ASSERT_EQ(service->control(QStringLiteral("hold"), {{QStringLiteral("path"), QStringLiteral("/api/recipes/current")},
                                                         {QStringLiteral("count"), 2}}).status, 200);
    // The service helpers return a finished reply, so they cannot leave a call open; these calls
    // need their own manager. It is declared before the replies so that they are destroyed first.
    // In the other order the manager would delete its child replies and the pointers would delete
    // them again.
    QNetworkAccessManager network;
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (int i = 0; i < 3; ++i)
        replies.emplace_back(network.get(service->networkRequest(service->apiBase().resolved(QUrl(QStringLiteral("recipes/current"))))));
    // Counts finished replies without caring which ones, as the three calls may reach the service
    // in any order.
    const auto finished = [&] {
        return std::count_if(replies.begin(), replies.end(), [](const auto &reply) { return reply->isFinished(); });
    };
    // Both sides must agree before the numbers are checked: the client has seen one answer, and
    // the service reports two calls as held.
    ASSERT_TRUE(waitUntil([&] { return finished() == 1 && stats()[QStringLiteral("held")].toInt() == 2; }));
    // Held calls count as in flight. The stats request itself goes to the content server and so
    // does not add to the API number.
    EXPECT_EQ(stats()[QStringLiteral("in_flight")][QStringLiteral("api")].toInt(), 2);
    // The peak is a high-water mark: it stays at 3 although one of the three calls has already
    // ended.
    EXPECT_EQ(stats()[QStringLiteral("peak_in_flight")][QStringLiteral("api")].toInt(), 3);

    ASSERT_EQ(service->control(QStringLiteral("release")).status, 200);
    ASSERT_TRUE(waitUntil([&] { return finished() == 3; }));
    // A held call is only postponed, so after the release it gets its normal answer and not an
    // error.
    for (const auto &reply : replies)
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(stats()[QStringLiteral("held")].toInt(), 0);
}

TEST_F(Controls, UpsertedRecipesAreNewerThanEverythingForSync)
{
    // Sent without an `updated` value; the service sets one and returns it in its reply.
    const QJsonObject added{{QStringLiteral("uuid"), QStringLiteral("added-recipe")}, {QStringLiteral("id"), QStringLiteral("new-dish")}};
    const DevServer::Reply first = service->control(QStringLiteral("recipes"), added);
    ASSERT_EQ(first.status, 200);
    // Kept as the whole object so that it can be posted back unchanged as the bound of the last
    // query.
    const QJsonObject firstUpdated = first.json()[QStringLiteral("updated")].toObject();
    // The "> updated" key asks for recipes changed after the given date. Only the added recipe may
    // come back, so the fixture recipes must not be newer than this date.
    const QByteArray afterFixtures = jsonBytes({{QStringLiteral("> updated"), QJsonObject{{QStringLiteral("__type__"), QStringLiteral("date")},
                                                                                          {QStringLiteral("data"), QStringLiteral("2024-03-05T10:00:00")}}}});
    EXPECT_EQ(uuidsOf(service->api("POST", QStringLiteral("recipes/available"), afterFixtures).json().array()),
              QStringList{QStringLiteral("added-recipe")});

    // Changed again within the same second, the roast is still strictly newer than the new dish.
    QJsonObject roast = service->api("GET", QStringLiteral("recipes/available")).json()[0].toObject();
    // The complete recipe is sent back with one field changed, under a uuid that the service
    // already has.
    roast.insert(QStringLiteral("name"), QStringLiteral("Renamed roast"));
    ASSERT_EQ(service->control(QStringLiteral("recipes"), roast).status, 200);
    const QJsonArray all = service->api("GET", QStringLiteral("recipes/available")).json().array();
    // The order shows how an upsert works: a known uuid is replaced in its place, so the roast
    // stays first, while a new one goes to the end.
    EXPECT_EQ(uuidsOf(all), (QStringList{QStringLiteral("roast-0000-recipe"), QStringLiteral("soup-0000-recipe"), QStringLiteral("added-recipe")}));
    EXPECT_EQ(all[0][QStringLiteral("name")].toString(), QStringLiteral("Renamed roast"));
    // The bound is exactly the added recipe's own time. The comparison is strict, so that recipe
    // is left out and only the roast, changed later, is returned.
    const QJsonArray later = service->api("POST", QStringLiteral("recipes/available"),
                                          jsonBytes({{QStringLiteral("> updated"), firstUpdated}})).json().array();
    EXPECT_EQ(uuidsOf(later), QStringList{QStringLiteral("roast-0000-recipe")});
}

TEST_F(Controls, WeeksCanBeChanged)
{
    ASSERT_EQ(service->control(QStringLiteral("weeks"), {{QStringLiteral("current"), QJsonArray{QStringLiteral("soup-0000-recipe")}}}).status, 200);
    // The whole array is compared, so an entry left over from an earlier list would fail the test.
    EXPECT_EQ(service->api("GET", QStringLiteral("recipes/current")).json().array(), QJsonArray{QStringLiteral("soup-0000-recipe")});
    EXPECT_EQ(service->api("GET", QStringLiteral("recipes/previous")).json().array(), QJsonArray{QStringLiteral("soup-0000-recipe")});
    ASSERT_EQ(service->control(QStringLiteral("weeks"), {{QStringLiteral("current"), QJsonArray{QStringLiteral("roast-0000-recipe")}}}).status, 200);
}

TEST_F(Controls, MalformedControlsAreRefused)
{
    // `property` is the field that the refusal must name, so a row passes only when the right part
    // of the body was found at fault.
    struct Case {
        const char *control;
        QJsonObject body;
        const char *property;
    };
    const QString path = QStringLiteral("path");
    // Apart from the rows that lack a required field, each body has one bad value: a relative
    // path, a negative number, a status below the three digits HTTP uses, a fraction, a number in
    // place of text, a count of zero, or text in place of a list.
    const Case cases[] = {
        {"rule", {}, "path"},
        {"rule", {{path, QStringLiteral("api/relative")}}, "path"},
        {"rule", {{path, QStringLiteral("/x")}, {QStringLiteral("fail"), -1}}, "fail"},
        {"rule", {{path, QStringLiteral("/x")}, {QStringLiteral("status"), 42}}, "status"},
        {"rule", {{path, QStringLiteral("/x")}, {QStringLiteral("delay_ms"), 1.5}}, "delay_ms"},
        {"rule", {{path, QStringLiteral("/x")}, {QStringLiteral("body"), 7}}, "body"},
        {"hold", {{path, QStringLiteral("/x")}, {QStringLiteral("count"), 0}}, "count"},
        {"recipes", {{QStringLiteral("name"), QStringLiteral("no uuid")}}, "uuid"},
        {"weeks", {{QStringLiteral("current"), QStringLiteral("not a list")}}, "current"},
    };
    for (const Case &c : cases) {
        // Several rows use the same control, so the body is what tells them apart in a failure
        // message.
        SCOPED_TRACE(jsonBytes(c.body).toStdString());
        const DevServer::Reply reply = service->control(QLatin1String(c.control), c.body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("property")].toString(), QLatin1String(c.property));
    }
}
