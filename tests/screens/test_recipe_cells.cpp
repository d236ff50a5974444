// The recipe cards in the lists that hold them, against the development service's sample
// catalogue: the featured card fills itself in as its recipe's files arrive and forgets a
// recipe it no longer shows; the grid card shows the still, else the remote thumbnail, and
// the name as plain text. The cards' videos are in test_media_video_cell.
#include "RecipeCardScene.h"
#include "MediaPlayerOf.h"

#include "platform/KTNotificationCenter.h"

#include <QThread>

#include <thread>

namespace {
// A null view counts as showing nothing, so the waits below can poll this without checking the
// view first.
bool showsPicture(KTImageView *view)
{
    return view && !view->image().isNull();
}

// Runs what is queued on the main queue now, without waiting for downloads held by the service.
void runQueuedBlocks()
{
    // qWait() keeps the event loop turning for a fixed 50 ms. Most checks that follow are that
    // nothing changed, which no condition could signal, so a plain pause is used instead of
    // qWaitFor().
    QTest::qWait(50);
}

// The recipe travels as a raw pointer, so the caller's shared pointer must keep it alive until the
// queued delivery has run, not just until this returns.
void postFromAnotherThread(const QString &name, const KTRecipe *recipe)
{
    // The join makes the post complete before the caller's next line. Tests that move a card on
    // "after the post" depend on that order.
    std::thread([name, recipe] { KTNotificationCenter::defaultCenter().post(name, recipe); }).join();
}
}

using RecipeCards = RecipeCardTest;

TEST_F(RecipeCards, FeaturedCardShowsTheStillOnceItsDownloadIsAnnounced)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const auto recipe = recipes(1).constFirst();
    // A still already on disk would make the waiting checks below meaningless.
    ASSERT_FALSE(recipe->imageFile());
    // The hold has to be in place before the card is shown, or the still could arrive before the
    // waiting state is looked at.
    server->control(QStringLiteral("hold"), {{QStringLiteral("path"), remotePath(*recipe, QStringLiteral("beauty.jpg"))}});
    scene.showFeatured({recipe});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->recipe(), recipe);
    EXPECT_TRUE(card->isObservingImage());
    EXPECT_TRUE(card->isObservingLoop());
    EXPECT_FALSE(showsPicture(card->imageView())) << "no still before it is downloaded";
    scene.capture.save(QStringLiteral("recipe-cards-featured-waiting"));

    server->control(QStringLiteral("release"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPicture(card->imageView()); }, 15000));
    // imageFile() is optional; an empty path stands for none, which the picture seen above rules
    // out.
    EXPECT_EQ(card->imagePath(), recipe->imageFile().value_or(QString()));
    EXPECT_FALSE(card->isObservingImage()) << "the still came, so the card stops waiting for it";
    // The preview is a download of its own and was not held, so it may end before or after the
    // still. That is why this is a wait and not a plain check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card->isObservingLoop(); }, 15000)) << "and for the preview once it came too";
    EXPECT_TRUE(card->videoUrl().isEmpty()) << "an inactive card shows its still only";
    EXPECT_FALSE(mediaPlayerOf(card->videoPlayer())) << "and has made no player";
    scene.capture.save(QStringLiteral("recipe-cards-featured-still"));
}

TEST_F(RecipeCards, FeaturedCardTheSameRecipeAgainChangesNothing)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const Recipes two = recipes(2);
    // Both files are on disk before the card is shown, so setting the recipe again has no reason
    // to fetch anything.
    ASSERT_TRUE(downloadFiles(two[0]));
    scene.showFeatured({two[0]});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPicture(card->imageView()); }, 5000));
    const QImage still = card->imageView()->image();
    // Counted after the picture is up, so the requests made by downloadFiles() are already part of
    // the number compared below.
    const int requests = int(server->requests().size());

    // 1.05 is a mark: if setRecipe() did its full reset for the same recipe, the scale would be
    // back at 1.
    card->setScale(1.05);
    card->setRecipe(two[0]);
    // Work queued by setRecipe() gets its turn here, so a late change of picture or a late request
    // would be seen by the checks below.
    KTDispatch::runMainQueueUntilIdle();
    EXPECT_EQ(card->scale(), 1.05) << "the size was left alone";
    EXPECT_EQ(card->imageView()->image(), still);
    EXPECT_EQ(server->requests().size(), requests) << "nothing was asked of the content server";

    // The counterpart: it shows that setRecipe() does reset the scale, without which the 1.05
    // check would prove nothing. The scale is read at once, with no turn of the queue.
    card->setRecipe(two[1]);
    EXPECT_EQ(card->scale(), 1) << "another recipe puts the card back to its size";
    EXPECT_EQ(card->recipe(), two[1]);
}

// A card given another recipe hears nothing more of the one it showed, whether a notification
// was already on its way or is posted afterwards, from the main thread or another.
TEST_F(RecipeCards, AReusedFeaturedCardIgnoresItsOldRecipe)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const Recipes two = recipes(2);
    // With the still and the preview of both recipes held, no real download can end the card's
    // observing; only the notifications posted by this test can.
    for (const auto &recipe : two) {
        for (const char *file : {"beauty.jpg", "loop.mov"})
            server->control(QStringLiteral("hold"), {{QStringLiteral("path"), remotePath(*recipe, QLatin1String(file))}});
    }
    scene.showFeatured({two[0]});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isObservingImage());

    // Posted while the card still showed the first recipe, delivered after it moved on.
    postFromAnotherThread(QStringLiteral("onRecipeImageDownload"), two[0].get());
    // The event loop has not run since the post, so the old recipe's notification is still queued
    // when the card changes recipe. Calling runQueuedBlocks() before this line would test ordinary
    // delivery instead.
    card->setRecipe(two[1]);
    runQueuedBlocks();
    EXPECT_TRUE(card->isObservingImage()) << "the old recipe's notification in flight was dropped";

    // Both notification names, each from both kinds of thread, since a post from another thread
    // reaches the card by way of the queue.
    const struct {
        const char *name;
        bool fromAnotherThread;
    } late[] = {{"onRecipeImageDownload", false}, {"onRecipeLoopDownload", false},
                {"onRecipeImageDownload", true},  {"onRecipeLoopDownload", true}};
    for (const auto &post : late) {
        SCOPED_TRACE(std::string(post.name) + (post.fromAnotherThread ? " from another thread" : " on the main thread"));
        if (post.fromAnotherThread)
            postFromAnotherThread(QLatin1String(post.name), two[0].get());
        else
            KTNotificationCenter::defaultCenter().post(QLatin1String(post.name), two[0].get());
        runQueuedBlocks();
        // The observing flags are the witness: a card that accepted a still's announcement would
        // stop observing it, as the last check of this test shows.
        EXPECT_TRUE(card->isObservingImage());
        EXPECT_TRUE(card->isObservingLoop());
        EXPECT_EQ(card->recipe(), two[1]);
    }

    // Without this check a card that had stopped listening altogether would pass the loop above.
    // The still itself is held, so it is the notification alone that ends the observing.
    postFromAnotherThread(QStringLiteral("onRecipeImageDownload"), two[1].get());
    runQueuedBlocks();
    EXPECT_FALSE(card->isObservingImage()) << "its own recipe's notification still reaches it";
}

// Scrolled through a long list, the cards taken back into the pool stop observing, and each
// card taken out again for a row observes that row's recipe only.
TEST_F(RecipeCards, FeaturedCardsOfAScrolledListObserveOnlyTheRecipesTheyShow)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const Recipes all = KTRecipe::all();
    // The list must be long enough for its two ends to share no cards' rows, or the first three
    // recipes could still be on screen at the end.
    ASSERT_GE(all.size(), 10);
    // Held stills keep every shown card observing. Only beauty.jpg is held, so this test looks at
    // isObservingImage() and leaves the preview alone.
    for (const auto &recipe : all)
        server->control(QStringLiteral("hold"), {{QStringLiteral("path"), remotePath(*recipe, QStringLiteral("beauty.jpg"))}});
    scene.showFeatured(all);
    // Three cards in sight, so that fewer are needed at the end and one stays in the pool.
    scene.featuredTable->setContentOffset({240, 0});
    // Grabbing the window forces a frame, so the table can lay out its cells for the new offset
    // before visibleCells() is read.
    scene.capture.window()->grabWindow();
    // The table may delete a card while it scrolls; a QPointer then turns null and the loop below
    // skips it, where a raw pointer would dangle.
    QList<QPointer<KTFeaturedRecipeViewCell>> first;
    for (KTTableViewCell *cell : scene.featuredTable->visibleCells())
        first.append(qobject_cast<KTFeaturedRecipeViewCell *>(cell));
    ASSERT_FALSE(first.isEmpty());

    scene.featuredTable->setContentOffset(scene.featuredTable->maximumContentOffset());
    scene.capture.window()->grabWindow();
    const QList<KTTableViewCell *> shown = scene.featuredTable->visibleCells();
    ASSERT_FALSE(shown.isEmpty());
    for (KTTableViewCell *cell : shown) {
        auto *card = qobject_cast<KTFeaturedRecipeViewCell *>(cell);
        ASSERT_TRUE(card);
        // The table was given the whole catalogue in order, so a card's row is also the index of
        // its recipe.
        EXPECT_EQ(card->recipe(), all[card->row()]);
        EXPECT_TRUE(card->isObservingImage());
    }
    int pooled = 0;
    for (const auto &card : first) {
        // Cards that are gone, or that were taken out again for a row now in sight, are not in the
        // pool and are left out.
        if (!card || shown.contains(card))
            continue;
        // Counted so that the test cannot pass by having skipped every card.
        ++pooled;
        EXPECT_FALSE(card->isObservingImage()) << "a card in the pool observes nothing";
    }
    EXPECT_GT(pooled, 0) << "cards went into the pool";
    // The recipes that left the screen announce their stills: no card on screen reacts.
    for (const auto &recipe : all.mid(0, 3))
        postFromAnotherThread(QStringLiteral("onRecipeImageDownload"), recipe.get());
    runQueuedBlocks();
    // A card that had kept its observer for an earlier row's recipe would have taken one of those
    // three announcements and stopped observing.
    for (KTTableViewCell *cell : shown)
        EXPECT_TRUE(qobject_cast<KTFeaturedRecipeViewCell *>(cell)->isObservingImage()) << cell->row();
}

TEST_F(RecipeCards, GridCardShowsTheStillOrElseTheThumbnailAndNeverDownloads)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const Recipes two = recipes(2);
    // Only the first recipe gets its files, so the two cards take different branches: the first
    // has a still, the second must fall back to its thumbnail.
    ASSERT_TRUE(downloadFiles(two[0]));
    // Done after the download above and before the grid is shown, so that the requests read below
    // are the grid's own.
    server->control(QStringLiteral("reset"));
    scene.showGrid(two);
    KTRecipeViewCell *withStill = scene.gridCard(0);
    KTRecipeViewCell *remote = scene.gridCard(1);
    ASSERT_TRUE(withStill && remote);
    // This has to be read before the event loop runs again, because the grid card puts off showing
    // its recipe. Any wait above this line would let the name appear.
    EXPECT_TRUE(withStill->nameText().isEmpty()) << "the recipe is shown on the next turn of the main queue";

    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPicture(withStill->imageView()) && showsPicture(remote->thumbnailView()); }, 10000));
    EXPECT_FALSE(withStill->showsThumbnail());
    EXPECT_EQ(withStill->imagePath(), two[0]->imageFile().value_or(QString()));
    EXPECT_TRUE(remote->showsThumbnail());
    EXPECT_EQ(withStill->nameText(), two[0]->name().value_or(QString()));
    EXPECT_EQ(withStill->nameInsets(), 10);
    QStringList fetched;
    for (const QJsonValue &request : server->requests())
        fetched.append(request[QStringLiteral("path")].toString());
    // Comparing the whole list catches an asset being fetched and also the thumbnail being asked
    // for twice.
    EXPECT_EQ(fetched, QStringList{remotePath(*two[1], QStringLiteral("thumbnail.jpg"))}) << "only the thumbnail, no asset";
    EXPECT_FALSE(two[1]->imageFile());
    scene.capture.save(QStringLiteral("recipe-cards-grid"));
}

TEST_F(RecipeCards, AGridCardWithAMissingThumbnailIsBlank)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const auto recipe = recipes(3).constLast();
    const QString thumbnail = remotePath(*recipe, QStringLiteral("thumbnail.jpg"));
    // The rule must be set before the grid is shown, since the card asks for its thumbnail as soon
    // as it shows the recipe.
    server->control(QStringLiteral("rule"), {{QStringLiteral("path"), thumbnail}, {QStringLiteral("fail"), 100}, {QStringLiteral("status"), 404}});
    scene.showGrid({recipe});
    KTRecipeViewCell *card = scene.gridCard(0);
    ASSERT_TRUE(card);
    // No picture will ever come, so the wait is for the request to be recorded. Checking for a
    // blank card before it asked for anything would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonValue &request : server->requests()) {
            if (request[QStringLiteral("path")].toString() == thumbnail)
                return true;
        }
        return false;
    }, 10000));
    KTDispatch::runMainQueueUntilIdle();
    EXPECT_FALSE(showsPicture(card->imageView()));
    EXPECT_FALSE(showsPicture(card->thumbnailView()));
    EXPECT_EQ(card->nameText(), recipe->name().value_or(QString())) << "the name is still there";
    scene.capture.save(QStringLiteral("recipe-cards-grid-blank"));
}

TEST_F(RecipeCards, AGridCardShowsTheNameAsPlainText)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const auto recipe = recipes(1).constFirst();
    // It holds tags, an entity and a quoted attribute. A label that read it as rich text would
    // show "Bold & linked" instead.
    const QString marked = QStringLiteral("<b>Bold</b> &amp; <a href=\"x\">linked</a>");
    // Changed on the recipe object before the grid gets it, so the card's first reading of the
    // name is already the marked one.
    recipe->set(KTRecipe::Attribute::name, marked);
    scene.showGrid({recipe});
    KTRecipeViewCell *card = scene.gridCard(0);
    ASSERT_TRUE(card);
    KTDispatch::runMainQueueUntilIdle();
    auto *label = card->findChild<QQuickItem *>(QStringLiteral("recipeCardName"));
    ASSERT_TRUE(label);
    // The text property gives back the string as it was set, whatever the format. This shows that
    // nothing escaped or stripped the name; the format check below shows that it is drawn
    // literally.
    EXPECT_EQ(label->property("text").toString(), marked);
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(label->property("leftPadding").toReal(), 10);
    EXPECT_EQ(label->property("rightPadding").toReal(), 10);
}

// A card moved on to a recipe with a still while the old recipe's thumbnail is still loading
// keeps that still when the thumbnail lands.
TEST_F(RecipeCards, AGridCardMovedOnKeepsItsStillWhenTheOldThumbnailLands)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const Recipes two = recipes(2);
    // The second recipe has its still on disk and the first has nothing, so the card starts on a
    // thumbnail and moves to a still.
    ASSERT_TRUE(downloadFiles(two[1]));
    const QString thumbnail = remotePath(*two[0], QStringLiteral("thumbnail.jpg"));
    server->control(QStringLiteral("hold"), {{QStringLiteral("path"), thumbnail}});
    scene.showGrid({two[0]});
    KTRecipeViewCell *card = scene.gridCard(0);
    ASSERT_TRUE(card);
    // showsThumbnail() is already true while the download is held: it tells which view was chosen,
    // not that a picture arrived. Waiting for it makes sure the card took the thumbnail path
    // before it is moved on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->showsThumbnail(); }, 5000));

    card->setRecipe(two[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPicture(card->imageView()); }, 5000));
    server->control(QStringLiteral("release"));
    // The thumbnail view does take the late picture. Waiting for that is what makes the next
    // checks count, as they would pass trivially before the landing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPicture(card->thumbnailView()); }, 5000)) << "the old thumbnail landed";
    EXPECT_FALSE(card->showsThumbnail());
    EXPECT_FALSE(card->thumbnailView()->isVisible()) << "the card shows its own recipe's still";
    EXPECT_EQ(card->imagePath(), two[1]->imageFile().value_or(QString()));
    EXPECT_EQ(card->nameText(), two[1]->name().value_or(QString()));
}
