/*
 * Keeps decoded images under the text of their URL, each charged by its pixel bytes.
 */
#include "KTImageCache.h"

KTImageCache::KTImageCache()
    : images(kMaxBytes)
{
}

KTImageCache &KTImageCache::shared()
{
    static KTImageCache cache;
    return cache;
}

QImage KTImageCache::image(const QUrl &url) const
{
    const QImage *cached = images.object(url.toString());
    return cached ? *cached : QImage();
}

void KTImageCache::insert(const QUrl &url, const QImage &image)
{
    if (image.isNull())
        return;
    // The cache owns this copy; an image costing more than kMaxBytes is deleted at once.
    images.insert(url.toString(), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

void KTImageCache::clear()
{
    images.clear();
}
