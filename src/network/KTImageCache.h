#pragma once

#include <QCache>
#include <QImage>
#include <QUrl>

// The process-wide in-memory cache of decoded remote images, by address. The least recently
// used images go first once the pixels exceed the limit. Main thread only.
class KTImageCache
{
public:
    static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;

    static KTImageCache &shared();

    // A null image when the address is not cached.
    QImage image(const QUrl &url) const;
    void insert(const QUrl &url, const QImage &image);
    void clear();

private:
    KTImageCache();
    mutable QCache<QString, QImage> images;
};
