#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Pictures decoded from files, shared by everything that shows them (list cells above all):
// each file is decoded once per size, on a global queue, and kept while it fits the cache's
// bound. Deliveries come on the main queue.
class KTDecodedImages
{
public:
    using Delivery = std::function<void(const QImage &)>;

    // `limitBytes` bounds the decoded pixels kept; the least recently used go first.
    explicit KTDecodedImages(qsizetype limitBytes);
    KTDecodedImages(const KTDecodedImages &) = delete;
    KTDecodedImages &operator=(const KTDecodedImages &) = delete;

    static KTDecodedImages &shared();

    // The picture of `path` scaled to fit `size` keeping its proportions (the file's own size
    // when `size` is empty), delivered on the main queue unless `context` is gone by then. A
    // missing or unreadable file delivers a null image, which is not kept, so a file that
    // arrives later is read then. Requests for a picture still being decoded wait for it.
    void request(const QString &path, const QSize &size, QObject *context, Delivery done);
    // The same, decoded on the calling thread when it is not cached.
    QImage imageNow(const QString &path, const QSize &size = {});
    // How many times a file was decoded since the start (for tests of the sharing).
    int decodeCount() const;
    void clear();

private:
    // The file's modification time is part of the key, so a file written anew is read anew.
    struct Key {
        QString path;
        QSize size;
        qint64 modified = 0;
        bool operator==(const Key &other) const
        {
            return path == other.path && size == other.size && modified == other.modified;
        }
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.path, key.size.width(), key.size.height(), key.modified);
    }
    static Key keyOf(const QString &path, const QSize &size);
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        Delivery done;
    };

    QImage decode(const QString &path, const QSize &size);
    void keep(const Key &key, const QImage &image);
    void finish(const Key &key, const QImage &image);

    mutable QMutex mutex;
    QCache<Key, QImage> images;
    QHash<Key, QList<Waiter>> waiting;
    int decodes = 0;
};
