// Remote images into a view: the shared cache, cancelled earlier loads, released views and
// failed loads, against the development service's pictures; and what a view draws.
#include "RemoteScreenTest.h"
#include "SceneWindow.h"

#include "presentation/KTImageView.h"
#include "network/KTImageCache.h"

#include <QPointer>
#include <QQuickWindow>

namespace {
// The two pictures differ in size, 640x360 and 320x180, so an image's size tells which load filled
// a view.
const QString beauty = QStringLiteral("roast/chicken/lemon/beauty.jpg");
const QString thumbnail = QStringLiteral("roast/chicken/lemon/thumbnail.jpg");

class ImageView : public RemoteScreenTest
{
protected:
    void SetUp() override
    {
        // The cache is shared by the whole process. Without clearing it, a picture left by an
        // earlier test would be answered within the call, and the tests that count requests or
        // delay answers would prove nothing.
        RemoteScreenTest::SetUp();
        KTImageCache::shared().clear();
    }
};
}

TEST_F(ImageView, FetchedOnceThenAnsweredFromTheCacheBeforeTheCallReturns)
{
    KTImageView first;
    int firstCalls = 0;
    first.setImageWithURL(contentUrl(beauty), [&] { ++firstCalls; });
    EXPECT_EQ(firstCalls, 0) << "an image not in the cache arrives later";
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(first.image().size(), QSize(640, 360));
    const QJsonArray fetched = requestsFor(beauty);
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched.first()[QStringLiteral("headers")][QStringLiteral("Accept")].toString(), QStringLiteral("image/*"));

    KTImageView second;
    int secondCalls = 0;
    // The main queue isn't run after this call, so a count of 1 shows that the completion ran
    // inside it.
    second.setImageWithURL(contentUrl(beauty), [&] {
        ++secondCalls;
        EXPECT_FALSE(second.image().isNull()) << "the image is in place when the completion runs";
    });
    EXPECT_EQ(secondCalls, 1) << "a cached image is set within the call";
    EXPECT_EQ(second.image().size(), QSize(640, 360));
    // A null completion is allowed; this third load must not reach the service either.
    second.setImageWithURL(contentUrl(beauty), nullptr);
    EXPECT_EQ(requestsFor(beauty).size(), 1) << "the cache answered; the service was asked once";
}

TEST_F(ImageView, AViewReleasedBeforeTheImageArrivesStillHearsOfIt)
{
    // Holds the answer back so that the view is deleted while its load is still under way.
    delayContent(beauty, 300);
    auto *view = new KTImageView();
    int calls = 0;
    // The completion captures the counter and not the view, which no longer exists when it runs.
    view->setImageWithURL(contentUrl(beauty), [&] { ++calls; });
    delete view;
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(calls, 1);
    // The picture still reaches the cache, so the load isn't wasted.
    EXPECT_FALSE(KTImageCache::shared().image(contentUrl(beauty)).isNull());
}

TEST_F(ImageView, AFailedLoadKeepsThePreviousImageAndCallsNothing)
{
    // Three failures at different stages: a path with no picture, an error status for a picture
    // that exists, and a normal answer whose bytes don't decode as an image.
    const struct {
        const char *name;
        QString path;
        int failStatus;  // 0: the service answers normally
    } cases[] = {
        {"not found", QStringLiteral("roast/chicken/lemon/missing.jpg"), 0},
        {"server error", beauty, 503},
        {"not a picture", QStringLiteral("roast/chicken/lemon/steps.zip"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failStatus)
            failContent(c.path, c.failStatus);
        KTImageView view;
        // At 8x8 it can't be mistaken for a loaded picture.
        const QImage previous(8, 8, QImage::Format_RGB32);
        view.setImage(previous);
        int calls = 0;
        view.setImageWithURL(contentUrl(c.path), [&] { ++calls; });
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(20)));
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(view.image(), previous);
        // A failure leaves nothing in the cache that could answer a later load.
        EXPECT_TRUE(KTImageCache::shared().image(contentUrl(c.path)).isNull());
    }
}

TEST_F(ImageView, ALaterLoadOfTheSameViewCancelsTheEarlierOne)
{
    // The delay keeps the first load pending when the second one starts.
    delayContent(beauty, 500);
    KTImageView view;
    int beautyCalls = 0;
    int thumbnailCalls = 0;
    view.setImageWithURL(contentUrl(beauty), [&] { ++beautyCalls; });
    view.setImageWithURL(contentUrl(thumbnail), [&] { ++thumbnailCalls; });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(beautyCalls, 0);
    EXPECT_EQ(thumbnailCalls, 1);
    EXPECT_EQ(view.image().size(), QSize(320, 180));

    // Another view's load is not affected.
    KTImageView other;
    // Both views share one counter, so 2 means that both completions ran; had one load cancelled
    // the other, it would be 1.
    int otherCalls = 0;
    view.setImageWithURL(contentUrl(beauty), [&] { ++otherCalls; });
    other.setImageWithURL(contentUrl(beauty), [&] { ++otherCalls; });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(otherCalls, 2);
}

// A view draws only while it holds a picture: none before the first, and a picture taken away
// leaves the window's own colour behind, not the last one drawn.
TEST(ImageViewDrawing, DrawsOnlyWhileItHoldsAPicture)
{
    SceneWindow scene;
    // Declared after the window, so it is destroyed first and leaves the window's item tree while
    // that still exists.
    KTImageView view(scene.window()->contentItem());
    view.setSize(QSizeF(100, 100));
    // Lifts the view above the first screen, which would otherwise cover the pixel being read.
    view.setZ(1000);
    const QPoint centre(50, 50);
    // The point lies in the middle of the 100x100 view. Its colour is taken while the view is
    // empty, as the reference for the last check.
    const QColor before = scene.window()->grabWindow().pixelColor(centre);
    EXPECT_FALSE(view.flags().testFlag(QQuickItem::ItemHasContents)) << "an empty view needs no buffer of its own";

    // Much smaller than the view, so red at (50, 50) also shows that the picture is scaled up or
    // centred, not left in the top left corner.
    QImage red(QSize(10, 10), QImage::Format_RGB32);
    red.fill(Qt::red);
    view.setImage(red);
    EXPECT_EQ(scene.window()->grabWindow().pixelColor(centre), QColor(Qt::red));

    view.setImage(QImage());
    EXPECT_EQ(scene.window()->grabWindow().pixelColor(centre), before);
}
