// Where a class was left: the step reached, kept with the recipe in the store, past a sync of
// the catalogue, and cleared by finishing the class or removing it from the device.
#include "ModelTestSupport.h"

#include "model/KTRecipe.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

#include <QVariantList>

namespace {
// A recipe as the service sends it, with `steps` steps (indexes 0 up, the opening one first).
QVariantMap served(const QString &uuid, const QString &name, int steps)
{
    QVariantList list;
    for (int index = 0; index < steps; ++index)
        list.append(QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("desc"), QStringLiteral("Step %1").arg(index)}});
    return {{QStringLiteral("uuid"), uuid}, {QStringLiteral("id"), uuid}, {QStringLiteral("name"), name},
            {QStringLiteral("status"), 1}, {QStringLiteral("steps"), list}};
}

// The resume point as the store file holds it, read through a context of its own.
std::optional<int> storedStepToResume(const QString &uuid)
{
    auto reader = KTCoreDataStack::newPrivateContext();
    std::optional<int> step;
    reader->performAndWait([&] {
        if (auto recipe = KTRecipe::byUuid(uuid, false, *reader))
            step = recipe->stepToResume();
    });
    return step;
}
}

class ResumePoint : public ModelTest
{
};

TEST_F(ResumePoint, OnlyAStepPartWayThroughTheClassIsKept)
{
    auto recipe = KTRecipe::importFromDictionary(served(QStringLiteral("resume-steps"), QStringLiteral("Six"), 6), context());
    ASSERT_TRUE(context().save());
    int posted = 0;
    KTNotificationCenter::defaultCenter().addObserver(this, KTRecipe::resumeNotification, recipe.get(),
                                                      [&](const KTNotification &) { ++posted; });
    // Steps reached one after another, and what a later launch finds; a step outside the class
    // (a stale page) keeps nothing either.
    const struct {
        int reached;
        std::optional<int> kept;
        bool changed;
    } cases[] = {{4, 4, true}, {4, 4, false}, {2, 2, true}, {0, std::nullopt, true}, {1, 1, true},
                 {5, std::nullopt, true}, {3, 3, true}, {6, std::nullopt, true}, {-1, std::nullopt, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reached);
        const int before = posted;
        recipe->recordStepReached(c.reached);
        EXPECT_EQ(recipe->stepToResume(), c.kept);
        EXPECT_EQ(storedStepToResume(QStringLiteral("resume-steps")), c.kept) << "saved at once";
        EXPECT_EQ(posted, before + (c.changed ? 1 : 0)) << "posted only when it changed";
    }
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ResumePoint, ASyncOfTheCatalogueKeepsIt)
{
    auto recipe = KTRecipe::importFromDictionary(served(QStringLiteral("resume-sync"), QStringLiteral("Before"), 6), context());
    ASSERT_TRUE(context().save());
    recipe->recordStepReached(4);

    // What the sync does with a changed recipe: a background save of the server's dictionary.
    bool saved = false;
    KTCoreDataStack::saveWithBlock(
        [](KTManagedObjectContext &background) {
            KTRecipe::importFromDictionary(served(QStringLiteral("resume-sync"), QStringLiteral("After"), 6), background);
        },
        [&](bool ok, const QString &) { saved = ok; });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    ASSERT_TRUE(saved);
    EXPECT_EQ(recipe->name(), QStringLiteral("After")) << "the update reached the screens' context";
    EXPECT_EQ(recipe->stepToResume(), 4);
    EXPECT_EQ(storedStepToResume(QStringLiteral("resume-sync")), 4);

    // A class that lost steps since: a point past its new end is not offered.
    KTRecipe::importFromDictionary(served(QStringLiteral("resume-sync"), QStringLiteral("Shorter"), 4), context());
    ASSERT_TRUE(context().save());
    EXPECT_EQ(recipe->stepToResume(), std::nullopt);
}

TEST_F(ResumePoint, RemovingTheClassFromTheDeviceClearsIt)
{
    auto recipe = KTRecipe::importFromDictionary(served(QStringLiteral("resume-removed"), QStringLiteral("Gone"), 6), context());
    recipe->_set(QStringLiteral("downloaded"), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(context().save());
    recipe->recordStepReached(3);
    ASSERT_EQ(storedStepToResume(QStringLiteral("resume-removed")), 3);

    ASSERT_TRUE(recipe->removeFiles());
    EXPECT_FALSE(recipe->isDownloaded());
    EXPECT_EQ(recipe->stepToResume(), std::nullopt);
    EXPECT_EQ(storedStepToResume(QStringLiteral("resume-removed")), std::nullopt);
}
