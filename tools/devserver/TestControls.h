#pragma once

#include "Replies.h"
#include "Streaming.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// What tests may do to the service's answers: fail, delay, cut short or slow down the
// answers for a path, hold API calls until released, and read the log of requests seen.
// Without --test-controls every endpoint runs as is and nothing is recorded.
namespace devserver {
using StreamingHandler = std::function<void(const httplib::Request &, httplib::Response &, const Pacing &)>;

class TestControls {
public:
    explicit TestControls(bool enabled);

    bool enabled() const { return enabled_; }

    // An endpoint of `server` ("api" or "content") under the controls: the request is logged,
    // held, delayed or failed as its path's rule says, and its body paced.
    httplib::Server::Handler wrap(std::string server, httplib::Server::Handler handler);
    // The same for an endpoint that streams its own body under the pacing it is given.
    httplib::Server::Handler wrapStreaming(std::string server, StreamingHandler handler);

    // {"path", "fail", "status", "body", "delay_ms", "drop_after", "throttle", "count"}:
    // replaces the rule of the path.
    std::optional<ApiError> setRule(const QJsonObject &rule);
    // {"path", "count"}: the next `count` requests to the path wait for release().
    std::optional<ApiError> hold(const QJsonObject &request);
    void release();
    // Clears the rules and holds (releasing what is held), the log and the peak counts.
    void reset();
    // Each entry also has "sent": the body bytes of a streamed answer (a content file) written
    // so far, so a test can tell how much of a file a request fetched.
    QJsonArray requestLog() const;
    // {"held", "in_flight": {server: n}, "peak_in_flight": {server: n}}
    QJsonObject stats() const;

    // Waits `duration` unless the service stops first; false when it stopped.
    bool sleepFor(std::chrono::milliseconds duration);
    // Ends every wait, for shutdown.
    void stop();

private:
    struct Rule {
        qint64 failuresLeft = 0;
        int failStatus = 503;
        std::optional<std::string> failBody;
        std::chrono::milliseconds delay{0};
        std::optional<std::uint64_t> dropAfter;
        std::uint64_t bytesPerSecond = 0;
        std::optional<qint64> usesLeft;  // requests the delay, drop and throttle still apply to
    };
    struct Failure {
        int status;
        std::optional<std::string> body;
    };
    struct Plan {
        bool hold = false;
        std::chrono::milliseconds delay{0};
        std::optional<Failure> failure;
        Pacing pacing;
    };
    Plan admit(const std::string &server, const httplib::Request &request);
    void leave(const std::string &server);
    bool waitForRelease();
    static void replyFailure(httplib::Response &response, const Failure &failure);

    const bool enabled_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Rule> rules_;
    std::map<std::string, qint64> holdsLeft_;
    int held_ = 0;
    quint64 releases_ = 0;
    std::map<std::string, int> inFlight_;
    std::map<std::string, int> peakInFlight_;
    struct LoggedRequest {
        QJsonObject entry;
        std::shared_ptr<std::atomic<std::uint64_t>> bodyBytesSent;
    };
    std::deque<LoggedRequest> log_;
};
}
