/*
 * Serves scaled pictures from a bounded cache and decodes the ones it lacks. request() tries the
 * cache, then joins a decode already waiting under the same key, and otherwise starts one, which
 * finish() stores and hands to the waiters. imageNow() shares the cache but not the waiting list,
 * so it can decode a picture that a request is decoding too. One mutex guards the cache, the list
 * and the counter, and is free while files are read and callbacks run.
 */
#include "KTDecodedImages.h"

#include "KTDispatch.h"

#include <QFileInfo>
#include <QImageReader>

namespace {
// Enough for a screenful of cards at both idioms, several times over.
constexpr qsizetype sharedLimitBytes = 64 * 1024 * 1024;

// At least 1, so that tiny pictures count against the bound as well. A 200 by 100 picture at 4
// bytes a pixel takes 80000 bytes and costs 78.
qsizetype costOf(const QImage &image)
{
    // QCache counts cost in whole units; kilobytes keep a 64 MB bound within an int.
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}
}

KTDecodedImages::KTDecodedImages(qsizetype limitBytes)
    : images(std::max<qsizetype>(1, limitBytes / 1024))
{
}

KTDecodedImages &KTDecodedImages::shared()
{
    static KTDecodedImages instance(sharedLimitBytes);
    return instance;
}

KTDecodedImages::Key KTDecodedImages::keyOf(const QString &path, const QSize &size)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    // A missing file has no valid time and gets 0.
    return {path, size, modified.isValid() ? modified.toMSecsSinceEpoch() : 0};
}

void KTDecodedImages::request(const QString &path, const QSize &size, QObject *context, Delivery done)
{
    const Key key = keyOf(path, size);
    // hasContext tells a request made without a context from one whose context has died, since the
    // pointer is null in both cases.
    Waiter waiter{context, context != nullptr, std::move(done)};
    {
        const QMutexLocker lock(&mutex);
        if (const QImage *cached = images.object(key)) {
            const QImage image = *cached;
            // A cached picture goes through the main queue as well, so the callback never runs
            // inside request().
            KTDispatch::mainAsync([waiter, image] {
                if (!waiter.hasContext || waiter.context)
                    waiter.done(image);
            });
            return;
        }
        auto found = waiting.find(key);
        if (found != waiting.end()) {
            found->append(std::move(waiter));
            return;
        }
        // An entry here means that a decode is under way; it is added under the same lock as the
        // lookup, so two requests cannot both start one.
        waiting.insert(key, {std::move(waiter)});
    }
    KTDispatch::globalAsync(KTDispatch::Priority::Default, [this, key] {
        const QImage image = decode(key.path, key.size);
        KTDispatch::mainAsync([this, key, image] { finish(key, image); });
    });
}

QImage KTDecodedImages::imageNow(const QString &path, const QSize &size)
{
    const Key key = keyOf(path, size);
    {
        const QMutexLocker lock(&mutex);
        if (const QImage *cached = images.object(key))
            return *cached;
    }
    const QImage image = decode(path, size);
    keep(key, image);
    return image;
}

int KTDecodedImages::decodeCount() const
{
    const QMutexLocker lock(&mutex);
    return decodes;
}

void KTDecodedImages::clear()
{
    const QMutexLocker lock(&mutex);
    images.clear();
}

QImage KTDecodedImages::decode(const QString &path, const QSize &size)
{
    {
        const QMutexLocker lock(&mutex);
        ++decodes;
    }
    QImageReader reader(path);
    // Scaling while reading lets the JPEG decoder skip the pixels a small cell never shows.
    if (!size.isEmpty() && reader.size().isValid())
        reader.setScaledSize(reader.size().scaled(size, Qt::KeepAspectRatio));
    return reader.read();
}

void KTDecodedImages::keep(const Key &key, const QImage &image)
{
    if (image.isNull())
        return;
    const QMutexLocker lock(&mutex);
    // The cache owns the copy and deletes it on eviction, or at once when it costs more than the
    // whole bound.
    images.insert(key, new QImage(image), costOf(image));
}

void KTDecodedImages::finish(const Key &key, const QImage &image)
{
    // Stored before the waiters are taken: in the other order a request arriving in between would
    // find neither and decode again.
    keep(key, image);
    QList<Waiter> waiters;
    {
        const QMutexLocker lock(&mutex);
        waiters = waiting.take(key);
    }
    // Called without the lock, which is not recursive, so a callback may request another picture.
    for (const Waiter &waiter : waiters) {
        if (!waiter.hasContext || waiter.context)
            waiter.done(image);
    }
}
