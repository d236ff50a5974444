#include "TestControls.h"

#include "Json.h"
#include "RequestMasking.h"

#include <limits>

namespace devserver {
namespace {
// Enough for any test; a long interactive session must not grow without bound.
constexpr std::size_t logCapacity = 10000;
// The request headers worth checking in tests: the session, the key, resumption and the
// answer types asked for.
const char *const loggedHeaders[] = {"MC-Session", "KT-Key", "Range", "If-Range", "Accept"};

ApiError stoppingError()
{
    return {503, QStringLiteral("ServiceStopping"), QStringLiteral("The service is stopping.")};
}

// Reads the whole number at `key` into `value` when present; false when it is not one or
// lies outside [minimum, maximum].
bool readNumber(const QJsonObject &object, const QString &key, qint64 minimum, qint64 maximum, qint64 &value)
{
    const QJsonValue found = object.value(key);
    if (found.isUndefined())
        return true;
    // A fraction such as 1.5 has no exact integer, so the comparison fails, while 2.0 passes as 2.
    // An explicit null is present but not a number, and is refused.
    if (!found.isDouble() || found.toDouble() != double(found.toInteger()) || found.toInteger() < minimum
        || found.toInteger() > maximum)
        return false;
    value = found.toInteger();
    return true;
}

ApiError numberError(const QString &key)
{
    return validationError(key, QStringLiteral("\"%1\" must be a whole number in range.").arg(key));
}

std::optional<std::string> controlledPath(const QJsonObject &object)
{
    // A missing or non-text value reads as an empty string and fails the same check as a relative
    // path.
    const QString path = object.value(QStringLiteral("path")).toString();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path.toStdString();
}

QJsonObject logEntry(const std::string &server, const httplib::Request &request)
{
    QJsonObject headers;
    for (const char *name : loggedHeaders) {
        headers.insert(QLatin1String(name), request.has_header(name) ? QJsonValue(fromUtf8(request.get_header_value(name)))
                                                                     : QJsonValue(QJsonValue::Null));
    }
    const auto query = request.target.find('?');
    return {{QStringLiteral("server"), fromUtf8(server)},
            {QStringLiteral("method"), fromUtf8(request.method)},
            {QStringLiteral("path"), fromUtf8(request.path)},
            {QStringLiteral("raw_path"), fromUtf8(request.target.substr(0, query))},
            {QStringLiteral("query"), query == std::string::npos ? QString() : maskedQuery(request.target.substr(query + 1))},
            {QStringLiteral("headers"), headers},
            {QStringLiteral("body"), maskedBody(request.body)}};
}
}

TestControls::TestControls(bool enabled)
    : enabled_(enabled)
{
}

httplib::Server::Handler TestControls::wrap(std::string server, httplib::Server::Handler handler)
{
    return wrapStreaming(std::move(server), [handler](const httplib::Request &request, httplib::Response &response,
                                                      const Pacing &pacing) {
        // The handler builds its whole body first; only a cut or a rate turns it into a streamed
        // one. Otherwise nothing reports pieces and the log's "sent" stays 0.
        handler(request, response);
        if (pacing.active())
            paceBody(response, pacing);
    });
}

httplib::Server::Handler TestControls::wrapStreaming(std::string server, StreamingHandler handler)
{
    if (!enabled_) {
        return [handler](const httplib::Request &request, httplib::Response &response) {
            handler(request, response, Pacing{});
        };
    }
    // The handler keeps a pointer to these controls, so they must outlive the server that calls
    // it.
    return [this, server, handler](const httplib::Request &request, httplib::Response &response) {
        const Plan plan = admit(server, request);
        // Undoes the count raised by admit() on each way out, including an exception from the
        // handler. A body sent by a content provider is written after this, so it no longer counts
        // as in flight.
        struct Leave {
            TestControls &controls;
            const std::string &server;
            ~Leave() { controls.leave(server); }
        } leave{*this, server};
        // The hold comes before the delay, so the delay starts only after the release. Either wait
        // returns false when the service is stopping.
        if ((plan.hold && !waitForRelease()) || (plan.delay.count() > 0 && !sleepFor(plan.delay)))
            return replyError(response, stoppingError());
        // Checked after the waits, so a rule can give a late failure. The handler does not run,
        // and the pacing is not applied to this answer.
        if (plan.failure)
            return replyFailure(response, *plan.failure);
        handler(request, response, plan.pacing);
    };
}

TestControls::Plan TestControls::admit(const std::string &server, const httplib::Request &request)
{
    const std::lock_guard lock(mutex_);
    // Shared by the log entry and the pacing callback: the body may still be going out after the
    // entry has been dropped from the log.
    auto sent = std::make_shared<std::atomic<std::uint64_t>>(0);
    log_.push_back({logEntry(server, request), sent});
    if (log_.size() > logCapacity)
        log_.pop_front();
    // Raises the current count and keeps the larger value: a peak of 2 with a third request
    // arriving becomes 3.
    peakInFlight_[server] = std::max(peakInFlight_[server], ++inFlight_[server]);

    Plan plan;
    plan.pacing.sent = [sent](std::uint64_t bytes) { *sent += bytes; };
    if (const auto hold = holdsLeft_.find(request.path); hold != holdsLeft_.end()) {
        plan.hold = true;
        // Counted on arrival, not on release: a count of 2 holds two requests and the third
        // passes. hold() accepts no count below 1, so this reaches 0 exactly.
        if (--hold->second == 0)
            holdsLeft_.erase(hold);
    }
    const auto found = rules_.find(request.path);
    if (found == rules_.end())
        return plan;
    Rule &rule = found->second;
    // Failures have their own countdown: with "fail" 2, two requests fail and the third reaches
    // the handler.
    if (rule.failuresLeft > 0) {
        --rule.failuresLeft;
        plan.failure = Failure{rule.failStatus, rule.failBody};
    }
    // A failing request also spends a use. An absent count never runs out, while a count of 0
    // means the delay and pacing never apply.
    if (rule.usesLeft && *rule.usesLeft == 0)
        return plan;
    if (rule.usesLeft)
        --*rule.usesLeft;
    plan.delay = rule.delay;
    plan.pacing.dropAfter = rule.dropAfter;
    plan.pacing.bytesPerSecond = rule.bytesPerSecond;
    // Pacing sleeps through the controls, so stop() also ends a throttled body between two pieces.
    plan.pacing.sleep = [this](std::chrono::milliseconds duration) { return sleepFor(duration); };
    return plan;
}

void TestControls::leave(const std::string &server)
{
    const std::lock_guard lock(mutex_);
    --inFlight_[server];
}

bool TestControls::waitForRelease()
{
    std::unique_lock lock(mutex_);
    ++held_;
    // Waits for the number to change instead of a flag: a call that starts waiting at 4 goes on at
    // 5, while one that starts after that release notes 5 and waits for the next. The wait gives
    // up the mutex, so stats() can report the held call meanwhile.
    const quint64 generation = releases_;
    changed_.wait(lock, [&] { return stopping_ || releases_ != generation; });
    --held_;
    return !stopping_;
}

bool TestControls::sleepFor(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex_);
    // A release() wakes this too, but the predicate is still false, so the rest of the duration is
    // waited out.
    changed_.wait_for(lock, duration, [&] { return stopping_; });
    return !stopping_;
}

void TestControls::stop()
{
    const std::lock_guard lock(mutex_);
    // Never set back, so waits that begin later return false at once.
    stopping_ = true;
    changed_.notify_all();
}

void TestControls::replyFailure(httplib::Response &response, const Failure &failure)
{
    if (!failure.body) {
        ApiError error{failure.status, QStringLiteral("TestError"), QStringLiteral("A test control failed this request.")};
        return replyError(response, error);
    }
    response.status = failure.status;
    // A given body goes out unchanged; only its type depends on whether it parses as an object, so
    // a JSON array is sent as plain text.
    const bool json = parseObject(*failure.body).has_value();
    response.set_content(*failure.body, json ? "application/json" : "text/plain");
}

std::optional<ApiError> TestControls::setRule(const QJsonObject &object)
{
    const auto path = controlledPath(object);
    if (!path)
        return validationError(QStringLiteral("path"), QStringLiteral("\"path\" must be an absolute path."));
    const qint64 unbounded = std::numeric_limits<qint32>::max();
    // The values stand when a key is absent. The -1 lies outside the accepted ranges and so tells
    // "absent" from a given 0.
    qint64 fail = 0, status = 503, delay = 0, dropAfter = -1, throttle = 0, count = -1;
    const struct {
        QString key;
        qint64 minimum;
        qint64 maximum;
        qint64 *value;
    } fields[] = {{QStringLiteral("fail"), 0, unbounded, &fail},
                  {QStringLiteral("status"), 100, 599, &status},
                  {QStringLiteral("delay_ms"), 0, unbounded, &delay},
                  {QStringLiteral("drop_after"), 0, std::numeric_limits<qint64>::max() / 2, &dropAfter},
                  {QStringLiteral("throttle"), 0, unbounded, &throttle},
                  {QStringLiteral("count"), 0, unbounded, &count}};
    // Stops at the first bad field. The stored rule is touched only at the end, so a refused
    // request leaves the previous one in force.
    for (const auto &field : fields) {
        if (!readNumber(object, field.key, field.minimum, field.maximum, *field.value))
            return numberError(field.key);
    }
    const QJsonValue body = object.value(QStringLiteral("body"));
    if (!body.isUndefined() && !body.isString())
        return validationError(QStringLiteral("body"), QStringLiteral("\"body\" must be text."));

    Rule rule;
    rule.failuresLeft = fail;
    rule.failStatus = int(status);
    if (body.isString())
        rule.failBody = body.toString().toStdString();
    rule.delay = std::chrono::milliseconds(delay);
    // 0 is a real setting that cuts the answer before its first body byte; without the key there
    // is no cut.
    if (dropAfter >= 0)
        rule.dropAfter = std::uint64_t(dropAfter);
    rule.bytesPerSecond = std::uint64_t(throttle);
    if (count >= 0)
        rule.usesLeft = count;
    const std::lock_guard lock(mutex_);
    // Replaces the whole rule, countdowns included; nothing carries over from the old one. An
    // object with only "path" therefore leaves a rule without effect. Requests already admitted
    // keep their plan.
    rules_[*path] = rule;
    return std::nullopt;
}

std::optional<ApiError> TestControls::hold(const QJsonObject &request)
{
    const auto path = controlledPath(request);
    if (!path)
        return validationError(QStringLiteral("path"), QStringLiteral("\"path\" must be an absolute path."));
    qint64 count = 1;
    if (!readNumber(request, QStringLiteral("count"), 1, std::numeric_limits<qint32>::max(), count))
        return numberError(QStringLiteral("count"));
    const std::lock_guard lock(mutex_);
    // Sets the number instead of adding to it: a count of 2 followed by a count of 1 holds one
    // request.
    holdsLeft_[*path] = count;
    return std::nullopt;
}

void TestControls::release()
{
    const std::lock_guard lock(mutex_);
    // Unused holds go too, so requests that arrive after the release are not held.
    holdsLeft_.clear();
    ++releases_;
    changed_.notify_all();
}

void TestControls::reset()
{
    const std::lock_guard lock(mutex_);
    rules_.clear();
    holdsLeft_.clear();
    // Raised, never set to zero, because waiting calls look for a change from the number they
    // noted.
    ++releases_;
    changed_.notify_all();
    log_.clear();
    // Running requests will still call leave(), so their counts must stay or they would fall below
    // zero. The peak restarts from them: with two in flight it becomes 2, not 0.
    peakInFlight_ = inFlight_;
}

QJsonArray TestControls::requestLog() const
{
    const std::lock_guard lock(mutex_);
    QJsonArray entries;
    for (const auto &[entry, sent] : log_) {
        QJsonObject withBytes = entry;
        // Read at this moment, so the number can still grow between two calls while a body is
        // being sent.
        withBytes.insert(QStringLiteral("sent"), qint64(sent->load()));
        entries.append(withBytes);
    }
    return entries;
}

QJsonObject TestControls::stats() const
{
    const std::lock_guard lock(mutex_);
    QJsonObject inFlight, peak;
    // A server appears once its first request was admitted and stays afterwards, with 0 when idle.
    // Held requests are counted here as well.
    for (const auto &[server, count] : inFlight_)
        inFlight.insert(fromUtf8(server), count);
    for (const auto &[server, count] : peakInFlight_)
        peak.insert(fromUtf8(server), count);
    return {{QStringLiteral("held"), held_},
            {QStringLiteral("in_flight"), inFlight},
            {QStringLiteral("peak_in_flight"), peak}};
}
}
