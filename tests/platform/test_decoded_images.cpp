// The shared store of decoded pictures: what it keeps, for how long, and who hears of a decode.
#include "platform/KTDecodedImages.h"
#include "platform/KTDispatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QImage>

#include <memory>

namespace {
// A 64 by 32 picture of one colour: 8 KB decoded.
QString writePicture(const QString &path, Qt::GlobalColor colour)
{
    // Format_RGB32 stores four bytes a pixel, so this is 64 x 32 x 4 = 8192 bytes; the bound in
    // the eviction test is set against that number.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

QImage fetch(KTDecodedImages &images, const QString &path, QSize size = {})
{
    // The callback writes to a local, which works because the main queue is drained before the
    // return. The null context ties the request to no receiver. The result stays null if a null
    // image, or nothing at all, is delivered.
    QImage delivered;
    images.request(path, size, nullptr, [&](const QImage &image) { delivered = image; });
    EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle());
    return delivered;
}
}

TEST(DecodedImages, TheBoundEvictsTheLeastRecentlyUsed)
{
    const QString folder = TestSupport::makeTempDir(QStringLiteral("decoded-bound"));
    const QString a = writePicture(folder + QStringLiteral("/a.png"), Qt::red);
    const QString b = writePicture(folder + QStringLiteral("/b.png"), Qt::blue);
    // Room for one picture of 8 KB, not two.
    KTDecodedImages images(12 * 1024);
    fetch(images, a);
    // The second fetch has to come from the store, so the count stays at 1.
    fetch(images, a);
    EXPECT_EQ(images.decodeCount(), 1);
    fetch(images, b);
    // One decode for a, one for b and one for a's return make 3.
    EXPECT_EQ(fetch(images, a).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(images.decodeCount(), 3) << "b pushed a out";
}

TEST(DecodedImages, AFileWrittenAnewIsReadAnew)
{
    const QString path = writePicture(TestSupport::makeTempDir(QStringLiteral("decoded-rewrite")) + QStringLiteral("/still.png"), Qt::red);
    KTDecodedImages images(1024 * 1024);
    EXPECT_EQ(fetch(images, path).pixelColor(0, 0), QColor(Qt::red));
    // A finished download copies a new still over the old one.
    writePicture(path, Qt::green);
    // Two writes this close together can carry the same time stamp, so the modification time is
    // moved 60 seconds ahead. setFileTime needs an open file, and ReadWrite does not truncate it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(fetch(images, path).pixelColor(0, 0), QColor(Qt::green));
}

TEST(DecodedImages, AMissingFileIsNotKeptAndIsReadOnceItArrives)
{
    const QString path = TestSupport::makeTempDir(QStringLiteral("decoded-late")) + QStringLiteral("/still.png");
    KTDecodedImages images(1024 * 1024);
    // A failed read must leave no entry behind, or the fetch after the write would still give a
    // null image.
    EXPECT_TRUE(fetch(images, path).isNull());
    EXPECT_TRUE(images.imageNow(path).isNull());
    writePicture(path, Qt::blue);
    EXPECT_EQ(fetch(images, path).pixelColor(0, 0), QColor(Qt::blue));
}

TEST(DecodedImages, AReceiverGoneBeforeTheDeliveryHearsNothing)
{
    const QString path = writePicture(TestSupport::makeTempDir(QStringLiteral("decoded-gone")) + QStringLiteral("/still.png"), Qt::red);
    KTDecodedImages images(1024 * 1024);
    int delivered = 0;
    auto cell = std::make_unique<QObject>();
    images.request(path, QSize(10, 10), cell.get(), [&](const QImage &) { ++delivered; });
    // The receiver dies after the request is made but before the main queue turns to deliver.
    cell.reset();
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(delivered, 0);
    // The decode itself was kept for the next cell.
    EXPECT_FALSE(fetch(images, path, QSize(10, 10)).isNull());
    EXPECT_EQ(images.decodeCount(), 1);
}
