// The recipe detail screen inside the main screen: the picture's opening and closing timings,
// the pull that closes it, the class control and its alert, the still of the recipe shown, the
// sharing e-mail and the order gate.
#include "RecipeDetailFixture.h"

#include "OpenedUrls.h"
#include "app/KTAppDelegate.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTNotificationCenter.h"

#include <QUrlQuery>

namespace {
// The late-still test recognises this picture by its size, 640 by 360, which its own 4 by 4 marker
// cannot be mistaken for.
QString sampleStill()
{
    return DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/beauty.jpg");
}
}

// Each case opens and closes a recipe on a new screen and samples the picture partway through,
// then checks where it ends and how long it took. The offsets 200 and 201 stand on either side of
// the limit: above 200 the close first waits for the page to scroll up, unless the recipe is a
// promotion.
TEST_F(RecipeDetailTest, ThePictureOpensAndClosesOnTime)
{
    const QRectF card(40, 180, 120, 68);
    const struct {
        const char *what;
        QRectF origin;
        bool promo;
        qreal offset;
        bool closeWaits;
    } cases[] = {
        {"from a card", card, false, 0, false},
        {"by a link, with no card", QRectF(), false, 0, false},
        {"scrolled 200 down", card, false, 200, false},
        {"scrolled 201 down", card, false, 201, true},
        {"a promotion scrolled 201 down", card, true, 201, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        ASSERT_TRUE(screen.detail);
        // The counter gives the cases separate ids, timing-0 to timing-4, so none of them reuses a
        // recipe stored by another.
        const auto recipe = storedRecipe(QStringLiteral("timing-%1").arg(n++), {{QStringLiteral("isPromo"), c.promo}});
        const QRectF resting = KTRecipeDetailViewController::restingFrame(false, c.promo);

        QElapsedTimer clock;
        clock.start();
        screen.host.main->showDetailViewForRecipe(recipe, c.origin);
        // At 250 ms the 0.5 s fade is about half done, so the alpha must lie strictly between 0
        // and 1 while the frame has not yet begun to move.
        QTest::qWait(250);
        EXPECT_EQ(screen.pictureFrame(), c.origin.isNull() ? resting : c.origin) << "it fades in where it starts";
        EXPECT_GT(screen.pictureAlpha(), 0);
        EXPECT_LT(screen.pictureAlpha(), 1);
        // The frame alone does not show that the opening is over: without a card the picture is at
        // its resting frame from the start. The animation must have ended as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.pictureFrame() == resting && !screen.animating(); }, 5000));
        // The full opening takes 1000 ms, and the bound leaves 50 ms for timer slack. It also
        // holds without a card, where the move stage has no distance to cover but still takes its
        // time.
        EXPECT_GE(clock.elapsed(), 950) << "0.5 s fade, then 0.5 s move";
        EXPECT_EQ(KTView(screen.detail->titlebarView()).alpha(), c.promo ? 0 : 1);

        screen.detail->scrollView()->setContentOffset(QPointF(0, c.offset));
        clock.restart();
        screen.host.main->showDetailView(false);
        // Halfway through the 0.3 s close: at its end the page is reset for the next recipe.
        QTest::qWait(150);
        if (c.closeWaits) {
            EXPECT_EQ(screen.pictureFrame(), resting) << "it waits while the page scrolls up";
            EXPECT_EQ(screen.pictureAlpha(), 1);
        } else {
            // Either change is enough, because a close without a card leaves the frame alone and
            // only fades, while a close into a card moves the picture.
            EXPECT_TRUE(screen.pictureFrame() != resting || screen.pictureAlpha() < 1) << "it starts at once";
        }
        if (c.promo) {
            EXPECT_EQ(screen.offset(), c.offset) << "a promotion does not scroll";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.host.main->isDetailViewShowing(); }, 5000));
        // The close lasts 0.3 s, or 300 ms, and the bound allows 20 ms of slack, which gives 280.
        // A close that waits for the scroll must take half a second more, hence 780.
        EXPECT_GE(clock.elapsed(), c.closeWaits ? 780 : 280);
        if (c.origin.isNull()) {
            EXPECT_EQ(screen.pictureAlpha(), 0) << "with no card to go back to it fades out";
        } else {
            EXPECT_EQ(screen.pictureFrame(), c.origin) << "back into the card";
        }
        EXPECT_EQ(screen.detail->recipe(), nullptr);
        EXPECT_EQ(screen.detail->moviePlayer(), nullptr);
    }
    // One case is a promotion and the other four are not. The checks ask for at least that many
    // events, so events logged before this test do no harm.
    EXPECT_GE(analyticsEvents(QStringLiteral("RecipeIsPromo")), 1);
    EXPECT_GE(analyticsEvents(QStringLiteral("ViewDetailClass")), 4);
}

TEST_F(RecipeDetailTest, ADragReleasedNearTheTopThatComesToRestThereCloses)
{
    Screen screen;
    const auto recipe = storedRecipe(QStringLiteral("pull"));
    ASSERT_TRUE(screen.open(recipe));
    // The limit for closing is a quarter of the content height, and the cases that close are
    // released at 50 or above the top. The assertion keeps that 50 well inside the quarter,
    // whatever the layout gives.
    const qreal quarter = screen.detail->scrollView()->contentSize().height() / 4;
    ASSERT_GT(quarter, 100);
    const struct {
        const char *what;
        qreal offset;
        qreal target;
        bool closes;
    } cases[] = {
        {"comes to rest at the top", 50, 0, true},
        {"pulled past the top, settles at it", -60, -60, true},
        {"a page no taller than the view, released lower", 50, 120, true},
        {"released a quarter down", quarter + 1, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A case that closed the screen leaves nothing to drag, so the recipe is opened again for
        // the next one. The case that must not close comes last.
        if (!screen.host.main->isDetailViewShowing()) {
            ASSERT_TRUE(screen.open(recipe));
        }
        screen.detail->scrollView()->setContentOffset(QPointF(0, c.offset));
        QPointF target(0, c.target);
        // The handler is called directly in place of a real drag. The target goes in as the place
        // where the page would come to rest and may be changed by the handler: -60 goes in, and
        // what comes back must not be negative.
        screen.detail->scrollViewWillEndDragging(screen.detail->scrollView(), QPointF(0, 0.5), &target);
        EXPECT_GE(target.y(), 0) << "the page rests inside its bounds";
        if (c.closes) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.host.main->isDetailViewShowing(); }, 3000));
        } else {
            QTest::qWait(500);
            EXPECT_TRUE(screen.host.main->isDetailViewShowing());
        }
    }
}

TEST_F(RecipeDetailTest, TheClassControlFollowsTheDownloadAndExplainsAWait)
{
    // Holding the downloads keeps the queued class from finishing during the test, which would
    // turn the "queued" case into the "downloaded" one.
    KTServerDataManager::holdDownloads(true);
    const auto downloaded = storedRecipe(QStringLiteral("control-downloaded"), {{QStringLiteral("downloaded"), QDateTime::currentDateTimeUtc()}});
    const auto queued = storedRecipe(QStringLiteral("control-queued"));
    queued->downloadClass();
    const auto neither = storedRecipe(QStringLiteral("control-neither"));
    const QString message = QStringLiteral(
        "Please tap the Queue tab to the right to see progress. Once complete, tap Play to watch the cooking class.");
    Screen screen;
    ASSERT_TRUE(screen.open(downloaded));
    const struct {
        const char *what;
        std::shared_ptr<KTRecipe> recipe;
        bool playable;
    } cases[] = {{"downloaded", downloaded, true}, {"queued", queued, true}, {"neither", neither, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        screen.detail->setRecipe(c.recipe);
        // A class counts as available once it is downloaded or queued, so a queued one already
        // gets the play button. Pressing that button then explains the wait, which is checked
        // further down.
        EXPECT_EQ(screen.detail->isClassAvailable(), c.playable);
        EXPECT_EQ(bool(findItem(screen.detail, QStringLiteral("playClassButton"))), c.playable);
        EXPECT_EQ(bool(findItem(screen.detail, QStringLiteral("downloadClassButton"))), !c.playable);
    }

    // A press on download swaps the controls at once, queues the class and says where it is.
    const int downloads = analyticsEvents(QStringLiteral("DownloadClass"));
    // The press acts on the recipe the loop set last, which is "neither". Reordering the cases
    // would send the download to another recipe and break the queue check below.
    ASSERT_TRUE(screen.host.window.click(screen.detail, QStringLiteral("downloadClassButton")));
    EXPECT_TRUE(screen.detail->isClassAvailable());
    EXPECT_TRUE(KTServerDataManager::queueObjectForRecipe(neither, KTAssetKind::ClassPackage));
    EXPECT_EQ(analyticsEvents(QStringLiteral("DownloadClass")), downloads + 1);
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("Class Downloading")});
    EXPECT_EQ(KTAlertView::openAlerts().first()->content().message, message);
    EXPECT_EQ(KTAlertView::openAlerts().first()->content().buttons, QStringList{QStringLiteral("OK")});
    // The later checks compare the whole list of open alerts, so an alert left open here would
    // show up in them.
    closeAlerts();

    // Play waits for a class still on its way, and opens one on the device.
    screen.detail->setRecipe(queued);
    screen.detail->_onPlayPress();
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Class Downloading")});
    EXPECT_NE(screen.host.main->selectedRecipe(), queued);
    closeAlerts();
    screen.detail->setRecipe(downloaded);
    screen.detail->_onPlayPress();
    EXPECT_TRUE(alertTitles().isEmpty());
    EXPECT_EQ(screen.host.main->selectedRecipe(), downloaded) << "the player segue gets it";

    // Both queued classes are cancelled before the hold is lifted, so that neither starts to
    // download once the test is over. The second one was queued by the press on the download
    // button.
    for (const auto &recipe : {queued, neither})
        recipe->cancelDownloadClass();
    KTServerDataManager::holdDownloads(false);
}

TEST_F(RecipeDetailTest, OnlyTheRecipeShownTakesItsStillWhenItArrives)
{
    Screen screen;
    const auto first = storedRecipe(QStringLiteral("still-first"));
    const auto second = storedRecipe(QStringLiteral("still-second"));
    screen.detail->setRecipe(first);
    screen.detail->setRecipe(second);
    // This pause lets any picture work started by the two setRecipe calls finish. A still that
    // arrived after the marker was set would replace it and spoil the next check.
    QTest::qWait(300);
    QImage marker(4, 4, QImage::Format_RGB32);
    marker.fill(Qt::red);
    screen.detail->imageView()->setImage(marker);

    // The first recipe's still arrives late, after the second one was opened.
    first->_set(QStringLiteral("imageFile"), sampleStill());
    // The notification carries the recipe as its sender, and that is what tells the screen whose
    // still has arrived. The file is set first, so that it is in place when the observers are
    // called.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("onRecipeImageDownload"), first.get());
    // The right outcome is that nothing changes, so there is no condition to wait for and a fixed
    // time has to do.
    QTest::qWait(200);
    EXPECT_EQ(screen.detail->imageView()->image(), marker) << "the picture is not the first recipe's to change";

    second->_set(QStringLiteral("imageFile"), sampleStill());
    KTNotificationCenter::defaultCenter().post(QStringLiteral("onRecipeImageDownload"), second.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.detail->imageView()->image().size() == QSize(640, 360); }, 2000))
        << "the shown recipe's still";
}

TEST_F(RecipeDetailTest, TheSharingMailCarriesAnyNameAndIngredientsIntact)
{
    // The name holds characters that could break the address or the markup: & would start another
    // field, # would cut the address off, % and + have a meaning in encoded text, and < and >
    // would open a tag. The accented letters test the encoding beyond ASCII.
    const QString name = QStringLiteral("Mac & Cheese? #1 100% <b>crème</b> brûlée + 5");
    const auto recipe = storedRecipe(QStringLiteral("share-mac"),
                                     {{QStringLiteral("name"), name},
                                      {QStringLiteral("ingredientsText"), QStringLiteral("1 cup <milk>\n2 tbsp butter & salt\n")}});
    Screen screen;
    screen.detail->setRecipe(recipe);
    OpenedUrls mail;
    screen.detail->emailButtonPressed();
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrl url = mail.opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const QUrlQuery fields(url);
    // The subject is plain text and must come back exactly as the name, without HTML escapes. Only
    // the body is markup, so the two fields are escaped differently before both are
    // percent-encoded.
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), name + QStringLiteral(" [Savorlane]"));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), screen.detail->sharingMarkup());
    EXPECT_EQ(fields.queryItems().size(), 2) << "no field added by the text";
    const QString sent = QString::fromLatin1(url.toEncoded());
    // These are looked for in the encoded bytes, because decoding the fields would give the same
    // text whether or not they had been sent raw.
    for (const char *raw : {"#", "<", ">", " ", "\""})
        EXPECT_FALSE(sent.contains(QLatin1String(raw))) << raw;
    EXPECT_EQ(sent.count(QLatin1Char('&')), 1) << "only between the two fields";

    const QString markup = screen.detail->sharingMarkup();
    // The tags in the recipe's name arrive as &lt;b&gt; and show as text, while the outer bold tag
    // belongs to the page. In the ingredients the newline after the milk becomes <br/>, and that
    // tag must not be escaped itself.
    EXPECT_TRUE(markup.startsWith(QStringLiteral("<b>Mac &amp; Cheese? #1 100% &lt;b&gt;crème&lt;/b&gt; brûlée + 5</b><br/><br/>")));
    EXPECT_TRUE(markup.contains(QStringLiteral("<a href=\"savorlane://cookingClass/share-mac\">")));
    EXPECT_TRUE(markup.contains(QStringLiteral("<i>Ingredients</i><br/><br/>1 cup &lt;milk&gt;<br/>2 tbsp butter &amp; salt<br/><br /><br/>")));
}

TEST_F(RecipeDetailTest, WithoutAMailHandlerSharingByMailSaysHowToEnableIt)
{
    Screen screen;
    screen.detail->setRecipe(storedRecipe(QStringLiteral("share-nomail")));
    KTRecipeDetailViewController::setCanSendMail([] { return false; });
    screen.detail->emailButtonPressed();
    // The empty function takes the replacement away again. This happens right after the press and
    // before the first assertion, so a failure below cannot leave mail switched off for later
    // tests.
    KTRecipeDetailViewController::setCanSendMail({});
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("Enable Email")});
    EXPECT_EQ(KTAlertView::openAlerts().first()->content().message, QStringLiteral("Please add an email account to your device"));
    closeAlerts();
}

TEST_F(RecipeDetailTest, AnOrderStartsOnlyForASignedInUserAndResumesAfterSignIn)
{
    QList<KTAppDelegate::LoginCompletion> logins;
    // The presenter shows no panel and only keeps the completion, so the test decides when and how
    // the sign-in ends. It holds a reference to the local list, which is why it has to be removed
    // before the test returns.
    KTAppDelegate::setLoginModalPresenter([&](KTAppDelegate::LoginCompletion done) { logins.append(std::move(done)); });
    Screen screen;
    screen.detail->setRecipe(storedRecipe(QStringLiteral("order-gate")));
    const int starts = analyticsEvents(QStringLiteral("OrderStart"));

    screen.detail->_onOrderPress();
    ASSERT_EQ(logins.size(), 1) << "signed out: the sign-in panel";
    EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts);
    // Taking the completion out of the list empties it, so a size of 1 after the next press means
    // that exactly one new panel was asked for.
    logins.takeFirst()(false);
    EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts) << "a cancelled sign-in does nothing";

    screen.detail->_onOrderPress();
    ASSERT_EQ(logins.size(), 1);
    ASSERT_FALSE(await([](auto done) { KTServerDataManager::login(QStringLiteral("fb-test-token-1"), done); }));
    ASSERT_TRUE(KTDataManager::isLoggedIn());
    // The completion is called with true only after the login has really gone through, because the
    // order is then tried again and has to find a signed-in user.
    logins.takeFirst()(true);
    EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts + 1) << "asked again without a second press";

    screen.detail->_onOrderPress();
    EXPECT_TRUE(logins.isEmpty()) << "signed in: no panel";
    EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts + 2);
    KTAppDelegate::setLoginModalPresenter(nullptr);
}

TEST_F(RecipeDetailTest, TheOrderAreaOrdersTheRecipeShown)
{
    // The recipe comes in through the service's dictionary form, with a variant that carries a
    // price of 19.99. The uuids are built from the id, so the two ids give two separate recipes.
    const auto purchasable = [](const QString &hrid) {
        auto recipe = KTRecipe::importFromDictionary(
            {{QStringLiteral("uuid"), QString(hrid + QStringLiteral("-uuid"))},
             {QStringLiteral("id"), hrid},
             {QStringLiteral("name"), hrid},
             {QStringLiteral("ingredients_text"), QStringLiteral("1 onion\n2 tbsp olive oil")},
             {QStringLiteral("serving_size"), 2},
             {QStringLiteral("variants"), QVariantList{QVariantMap{{QStringLiteral("uuid"), QString(hrid + QStringLiteral("-v"))},
                                                                   {QStringLiteral("price"), 1999}}}}});
        KTDataManager::save();
        return recipe;
    };
    Screen screen;
    ASSERT_TRUE(screen.detail);
    KTRecipeOrderViewController *order = screen.detail->orderViewController();
    ASSERT_TRUE(order) << "the order screen is embedded";
    // The embedded order screen is fetched once, before the loop, and has to follow the recipe. In
    // the second round a cart size of 1 shows that the first recipe has left the cart.
    for (const QString &hrid : {QStringLiteral("order-area-first"), QStringLiteral("order-area-second")}) {
        SCOPED_TRACE(hrid.toStdString());
        const auto recipe = purchasable(hrid);
        ASSERT_TRUE(screen.open(recipe));
        EXPECT_EQ(order->recipe(), recipe);
        EXPECT_EQ(KTPurchaseManager::cartSize(), 1);
        EXPECT_TRUE(KTPurchaseManager::inCart(recipe));
        EXPECT_TRUE(findItem(screen.detail, QStringLiteral("orderView"))) << "shown for a recipe that can be ordered";
        EXPECT_GT(screen.detail->contentHeight(), order->implicitHeight())
            << "the page scrolls to the end of the order screen";
        ASSERT_TRUE(screen.close());
    }
}
