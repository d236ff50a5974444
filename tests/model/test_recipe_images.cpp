// A recipe's still as list cells ask for it: decoded once per size off the main thread and
// shared, delivered on the main queue; a recipe without a readable still gives a null picture.
#include "ModelTestSupport.h"

#include "model/KTRecipe.h"
#include "platform/KTDecodedImages.h"
#include "platform/KTDispatch.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>

#include <optional>

namespace {
class RecipeImages : public ModelTest
{
protected:
    std::shared_ptr<KTRecipe> recipeWithStill(const QString &hrid, const std::optional<QString> &file)
    {
        auto recipe = KTRecipe::importFromDictionary({{QStringLiteral("uuid"), hrid}, {QStringLiteral("id"), hrid}}, context());
        recipe->_set(QStringLiteral("imageFile"), file ? QVariant(*file) : QVariant());
        return recipe;
    }

    // Every delivery of one request: the picture and whether it came on the main thread.
    struct Delivery {
        QImage image;
        bool onMain = false;
    };
    static std::shared_ptr<QList<Delivery>> ask(const KTRecipe &recipe, QSize size)
    {
        auto deliveries = std::make_shared<QList<Delivery>>();
        recipe.image(size, nullptr, [deliveries](const QImage &image) { deliveries->append({image, KTDispatch::isMainThread()}); });
        return deliveries;
    }
};
}

TEST_F(RecipeImages, OneDecodePerRecipeAndSizeSharedByEveryRequest)
{
    const QString still = TestSupport::makeTempDir(QStringLiteral("stills")) + QStringLiteral("/beauty.png");
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(still));
    auto recipe = recipeWithStill(QStringLiteral("images-shared"), still);
    KTDecodedImages::shared().clear();
    const int before = KTDecodedImages::shared().decodeCount();

    // Two cells of the same size ask before the first picture has arrived, a third afterwards.
    const auto first = ask(*recipe, QSize(160, 160));
    const auto second = ask(*recipe, QSize(160, 160));
    EXPECT_TRUE(first->isEmpty()) << "the picture arrives through the main queue, never during the call";
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    const auto third = ask(*recipe, QSize(160, 160));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(KTDecodedImages::shared().decodeCount() - before, 1);
    for (const auto &deliveries : {first, second, third}) {
        ASSERT_EQ(deliveries->size(), 1);
        EXPECT_TRUE(deliveries->first().onMain);
        EXPECT_EQ(deliveries->first().image.size(), QSize(160, 90)) << "scaled to fit, proportions kept";
        EXPECT_EQ(deliveries->first().image.pixelColor(80, 45), QColor(Qt::darkRed));
    }

    const auto larger = ask(*recipe, QSize(320, 320));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(KTDecodedImages::shared().decodeCount() - before, 2) << "another size is another decode";
    ASSERT_EQ(larger->size(), 1);
    EXPECT_EQ(larger->first().image.size(), QSize(320, 180));

    // The same file through another recipe record (another cell's copy) shares the decode.
    auto sameFile = recipeWithStill(QStringLiteral("images-shared-too"), still);
    ask(*sameFile, QSize(160, 160));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(KTDecodedImages::shared().decodeCount() - before, 2);
}

TEST_F(RecipeImages, WithoutAReadableStillThePictureIsNull)
{
    const QString folder = TestSupport::makeTempDir(QStringLiteral("no-stills"));
    QFile garbage(folder + QStringLiteral("/garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"no still recorded", std::nullopt},
        {"the file is gone", folder + QStringLiteral("/missing.jpg")},
        {"the file is no picture", garbage.fileName()},
    };
    for (const auto &[name, file] : cases) {
        SCOPED_TRACE(name);
        auto recipe = recipeWithStill(QStringLiteral("images-none-") + QString::number(qHash(QLatin1String(name))), file);
        const auto deliveries = ask(*recipe, QSize(100, 100));
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
        ASSERT_EQ(deliveries->size(), 1);
        EXPECT_TRUE(deliveries->first().image.isNull());
        EXPECT_TRUE(deliveries->first().onMain);
        EXPECT_TRUE(recipe->image().isNull());
    }
}
