#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QTimer;

// One running timer of a class's step.
struct KTStepTimer {
    int id = 0;
    QString recipeName;
    int stepNumber = 0;
    std::chrono::seconds duration{0};
    // "<recipe>, step <n>": what lists and the notification call it.
    QString label;
    // When it ends on the steady clock, and how long it lasts there (a test's time scale
    // already applied).
    std::chrono::steady_clock::time_point endsAt;
    std::chrono::milliseconds realLength{0};
};

// The application's running step timers, several at once, kept whatever screen shows. Each one
// that ends raises the platform's local notification once, with the alarm sound; only the
// person cancels one. Every change is posted as "onStepTimersUpdate" (the book as the object,
// "count" the number running). Main thread only.
class KTStepTimers
{
public:
    static const QString updateNotification;

    // The book timers run in, made on first use so that nothing of it exists before a player
    // offers a timer.
    static KTStepTimers &shared();
    // The shared book if it was made, else null.
    static KTStepTimers *existing();

    // A book whose second lasts `millisecondsPerSecond` real milliseconds: tests run timers fast.
    explicit KTStepTimers(double millisecondsPerSecond = 1000);
    ~KTStepTimers();
    KTStepTimers(const KTStepTimers &) = delete;
    KTStepTimers &operator=(const KTStepTimers &) = delete;

    // Starts a timer and gives its id; a duration of nothing starts none and gives 0.
    int start(const QString &recipeName, int stepNumber, std::chrono::seconds duration);
    // Stops the timer without a notification; false when no such timer runs.
    bool cancel(int id);
    // The running timers, the one ending first first.
    QList<KTStepTimer> timers() const;
    int count() const;
    // What is left of a running timer, in its own seconds, rounded up; zero once it ended.
    std::chrono::seconds remaining(const KTStepTimer &timer) const;

    // For tests: the real length of a timer's second, for timers started from now on.
    void setMillisecondsPerSecond(double milliseconds) { scale = milliseconds; }

private:
    struct Running;

    void finish(int id);
    void posted();

    double scale;
    int lastId = 0;
    std::vector<std::unique_ptr<Running>> running;
    std::unique_ptr<QObject> context;
};
