/*
 * Runs several step countdowns at once, each entry pairing a plain timer record with its own
 * single-shot QTimer. An entry leaves the list either through cancel(), which is silent, or
 * through finish(), which the QTimer's timeout calls and which presents the notification. The list
 * is always changed before posted() runs, so observers that read it back see the new state.
 * Callers get copies of the records, which remaining() turns into time left.
 */
#include "KTStepTimers.h"

#include "platform/KTLocalNotification.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// The freedesktop sound theme's name for a timer that ran out.
const QString kAlarmSound = QStringLiteral("alarm-clock-elapsed");

// Hands out the pointer itself by reference, so shared() can fill it, existing() can look without
// creating, and the exit routine can empty it.
std::unique_ptr<KTStepTimers> &sharedBook()
{
    static std::unique_ptr<KTStepTimers> book;
    return book;
}
}

const QString KTStepTimers::updateNotification = QStringLiteral("onStepTimersUpdate");

struct KTStepTimers::Running {
    KTStepTimer timer;
    std::unique_ptr<QTimer> clock;
};

KTStepTimers &KTStepTimers::shared()
{
    auto &book = sharedBook();
    if (!book) {
        book = std::make_unique<KTStepTimers>();
        // Its timers go while the application object still has its event loop.
        qAddPostRoutine([] { sharedBook().reset(); });
    }
    return *book;
}

KTStepTimers *KTStepTimers::existing()
{
    return sharedBook().get();
}

KTStepTimers::KTStepTimers(double millisecondsPerSecond)
    : scale(millisecondsPerSecond)
    , context(std::make_unique<QObject>())
{
}

KTStepTimers::~KTStepTimers() = default;

int KTStepTimers::start(const QString &recipeName, int stepNumber, std::chrono::seconds duration)
{
    if (duration.count() <= 0)
        return 0;
    auto entry = std::make_unique<Running>();
    KTStepTimer &timer = entry->timer;
    // Ids start at 1 and are not reused within a book, which leaves 0 free to mean that nothing
    // started.
    timer.id = ++lastId;
    timer.recipeName = recipeName;
    timer.stepNumber = stepNumber;
    timer.duration = duration;
    timer.label = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMER_LABEL")).arg(recipeName, QString::number(stepNumber));
    // With a scale of 10, a 90-second step really lasts 900 ms.
    const auto length = std::chrono::milliseconds(std::llround(double(duration.count()) * scale));
    timer.endsAt = std::chrono::steady_clock::now() + length;
    // Stored per timer because the scale may change while this one runs.
    timer.realLength = length;
    entry->clock = std::make_unique<QTimer>();
    entry->clock->setSingleShot(true);
    entry->clock->setTimerType(Qt::PreciseTimer);
    const int id = timer.id;
    // Captures the id, not the entry, so finish() looks the timer up afresh.
    QObject::connect(entry->clock.get(), &QTimer::timeout, context.get(), [this, id] { finish(id); });
    entry->clock->start(length);
    running.push_back(std::move(entry));
    posted();
    return id;
}

bool KTStepTimers::cancel(int id)
{
    const auto found = std::find_if(running.begin(), running.end(), [id](const auto &entry) { return entry->timer.id == id; });
    if (found == running.end())
        return false;
    running.erase(found);
    posted();
    return true;
}

void KTStepTimers::finish(int id)
{
    const auto found = std::find_if(running.begin(), running.end(), [id](const auto &entry) { return entry->timer.id == id; });
    if (found == running.end())
        return;
    // Copied because erasing the entry destroys the record it belongs to.
    const QString label = (*found)->timer.label;
    // Out of the list before anyone hears of it, so the end is announced exactly once. The
    // timer whose signal this is goes after its signal returns.
    (*found)->clock.release()->deleteLater();
    running.erase(found);
    KTLocalNotification::present(KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMER_DONE")).arg(label), kAlarmSound);
    posted();
}

QList<KTStepTimer> KTStepTimers::timers() const
{
    QList<KTStepTimer> list;
    for (const auto &entry : running)
        list.append(entry->timer);
    // Entries are held in start order, and the stable sort keeps that order for equal end times.
    std::stable_sort(list.begin(), list.end(), [](const KTStepTimer &a, const KTStepTimer &b) { return a.endsAt < b.endsAt; });
    return list;
}

int KTStepTimers::count() const
{
    return int(running.size());
}

std::chrono::seconds KTStepTimers::remaining(const KTStepTimer &timer) const
{
    const auto left = std::chrono::duration<double, std::milli>(timer.endsAt - std::chrono::steady_clock::now()).count();
    // The length check also keeps a default-constructed record, whose duration is zero, from
    // reaching the division below.
    if (left <= 0 || timer.realLength.count() <= 0)
        return std::chrono::seconds(0);
    const double perSecond = double(timer.realLength.count()) / double(timer.duration.count());
    // For 600 s run in 6000 ms, a second is 10 ms, so 2995 ms left gives 299.5, shown as 300. The
    // cap keeps rounding from exceeding the full duration.
    return std::chrono::seconds(std::min<qint64>(timer.duration.count(), qint64(std::ceil(left / perSecond))));
}

void KTStepTimers::posted()
{
    KTNotificationCenter::defaultCenter().post(updateNotification, this, {{QStringLiteral("count"), count()}});
}
