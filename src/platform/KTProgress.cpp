#include "KTDownloadSession.h"

#include <algorithm>
#include <mutex>

struct KTProgress::State {
    mutable std::mutex mutex;
    qint64 completed = 0;
    qint64 total = -1;
    Observer observer;
};

KTProgress::KTProgress()
    : state(std::make_unique<State>())
{
}

KTProgress::~KTProgress() = default;

double KTProgress::fractionCompleted() const
{
    const std::lock_guard lock(state->mutex);
    // An unknown total reads as nothing done; an empty file is done at once.
    if (state->total < 0)
        return 0.0;
    if (state->total == 0)
        return 1.0;
    return std::clamp(double(state->completed) / double(state->total), 0.0, 1.0);
}

qint64 KTProgress::completedUnitCount() const
{
    const std::lock_guard lock(state->mutex);
    return state->completed;
}

qint64 KTProgress::totalUnitCount() const
{
    const std::lock_guard lock(state->mutex);
    return state->total;
}

void KTProgress::observeFractionCompleted(Observer observer)
{
    const std::lock_guard lock(state->mutex);
    state->observer = std::move(observer);
}

void KTProgress::update(qint64 completed, qint64 total)
{
    Observer observer;
    {
        const std::lock_guard lock(state->mutex);
        state->completed = completed;
        state->total = total;
        observer = state->observer;
    }
    // Outside the lock, so an observer may read the progress or stop observing.
    if (observer)
        observer(fractionCompleted());
}
