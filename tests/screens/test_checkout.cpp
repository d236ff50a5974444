// The checkout container and its order summary against the development service: steps,
// titles and panels as the step screens come and go, and the totals in whole dollars with the
// promotion codes the service knows, refuses and receives as one path segment.
#include "CheckoutFixture.h"

#include "account/KTDiscount.h"
#include "screens/KTCheckoutBillingViewController.h"
#include "screens/KTCheckoutShippingViewController.h"
#include "screens/KTCheckoutSummaryViewController.h"
#include "screens/KTCheckoutViewController.h"
#include "screens/KTCheckoutDeliveryViewController.h"
#include "platform/KTIdiom.h"

namespace {
// The summary pushed by itself, without the checkout container around it. One window serves the
// whole test, so a test that pushes several summaries stacks them and works with the newest.
class CheckoutSummary : public CheckoutTest
{
protected:
    KTCheckoutSummaryViewController *pushSummary()
    {
        // Null when the push fails or brings up another type, so callers assert on the result
        // before using it.
        return qobject_cast<KTCheckoutSummaryViewController *>(scenes.push(QStringLiteral("KTCheckoutSummaryViewController")));
    }
    // Confirms the promotion entry with `code` and waits for the look-up.
    static void enterCode(KTCheckoutSummaryViewController *summary, const QString &code)
    {
        // The press opens the entry, button 1 confirms it, and awaitIdle lets the answer arrive so
        // that the caller can check the result at once. The ASSERT leaves just this helper, not
        // the test that called it.
        summary->_onPromoPress();
        ASSERT_TRUE(summary->promoAlert());
        summary->promoAlert()->setText(code);
        summary->promoAlert()->_onButtonPress(1);
        awaitIdle();
    }

    SceneWindow scenes;
};

// The tablet's layout, which shows the panels beside the steps.
class CheckoutContainer : public CheckoutTest
{
protected:
    // The order matters: the buyer and the cart exist before the checkout is pushed, and the idiom
    // is set before the window is made, so that the screen comes up in its tablet form. The last
    // wait ends with the shipping form on top, so a test starts on step 0.
    void SetUp() override
    {
        CheckoutTest::SetUp();
        user = signIn();
        fillCartFromCatalogue();
        // Kept from before the change so that TearDown can put it back for tests that run later in
        // the same process.
        idiom = KTDeviceIdiom::current();
        KTDeviceIdiom::set(KTIdiom::Tablet);
        scenes.emplace(SceneWindow::kTablet);
        checkout = qobject_cast<KTCheckoutViewController *>(scenes->push(QStringLiteral("KTCheckoutViewController")));
        ASSERT_TRUE(checkout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown<KTCheckoutShippingViewController>(); }, 5000));
    }
    // The top of the steps' stack as Screen, or null while the inner navigation does not exist yet
    // or another form is on top. The null lets it serve as a qWaitFor condition as well as a way
    // to get the form.
    template <class Screen>
    Screen *shown() const
    {
        KTMainNavController *steps = checkout->stepsNavigation();
        return steps ? qobject_cast<Screen *>(steps->topViewController()) : nullptr;
    }
    void TearDown() override
    {
        // The window goes first, so its screens are destroyed while the tablet idiom still holds
        // and before the base fixture takes down its part.
        scenes.reset();
        KTDeviceIdiom::set(idiom);
        CheckoutTest::TearDown();
    }
    QQuickItem *panel(const char *name) const { return checkout->findChild<QQuickItem *>(QString::fromLatin1(name)); }

    KTIdiom idiom = KTIdiom::Unspecified;
    // Optional because the window must not be built together with the fixture: SetUp makes it once
    // the idiom is set.
    std::optional<SceneWindow> scenes;
    std::shared_ptr<KTUser> user;
    QPointer<KTCheckoutViewController> checkout;
};
}

TEST_F(CheckoutSummary, TotalsPrintInWholeDollarsAndNeverBelowNothing)
{
    // Rounding happens once, on the final amount. 1999 + 500 = 2499 cents, a tenth off leaves
    // 2249.1, printed as $22, and the 249.9 taken off prints as -$2; subtracting the printed
    // figures would give $23. The pair 2450 and 2449 pins half a dollar as rounding up, and 300
    // less 500 stops at $0 while the reduction still reads -$5.
    const struct {
        int recipeCents, pantryCents;
        const char *code;  // looked up on the service; none when null
        QString total, reduction;
    } cases[] = {
        {2450, 0, nullptr, QStringLiteral("$25"), QString()},
        {2449, 0, nullptr, QStringLiteral("$24"), QString()},
        {1999, 500, "TENOFF", QStringLiteral("$22"), QStringLiteral("-$2")},
        {1999, 500, "FIVEDOLLARS", QStringLiteral("$20"), QStringLiteral("-$5")},
        {300, 0, "FIVEDOLLARS", QStringLiteral("$0"), QStringLiteral("-$5")},
    };
    // Gives each case its own product ids, sum-1, sum-2 and so on, with "-p" added for the pantry
    // item.
    int next = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("sum-%1").arg(++next);
        KTPurchaseManager::emptyCart();
        KTPurchaseManager::addToCart(product(true, id, QStringLiteral("Kit"), c.recipeCents, 4), 1);
        if (c.pantryCents)
            KTPurchaseManager::addToCart(product(false, id + QStringLiteral("-p"), QStringLiteral("Olive Oil"), c.pantryCents), 1);
        auto *summary = pushSummary();
        ASSERT_TRUE(summary);
        if (c.code)
            enterCode(summary, QString::fromLatin1(c.code));
        EXPECT_TRUE(alertTexts().isEmpty()) << c.code;
        EXPECT_EQ(summary->totalPrice(), c.total) << c.recipeCents << " " << (c.code ? c.code : "");
        // The line item carries the discounted figure too, so it equals the total and not the sum
        // before the code.
        EXPECT_EQ(summary->lineItemPrice(), c.total);
        EXPECT_EQ(summary->discountLabel(), c.reduction);
        EXPECT_EQ(summary->discountButtonTitle(), tr(c.code ? "PROMO_CHANGE" : "PROMO_HAVE"));
        // Pantry goods do not count as orders: with olive oil in the cart the label still reads 1
        // Order, and the oil appears in the details instead. The 4 is the last argument given to
        // product().
        EXPECT_EQ(summary->lineItemLabel(), QStringLiteral("1 Order/Serves 4"));
        EXPECT_EQ(summary->lineItemDetails(), c.pantryCents ? QStringLiteral("Including Olive Oil") : QString());
    }
}

TEST_F(CheckoutSummary, ACodeThatFailsKeepsTheDiscountAndBlankRemovesIt)
{
    KTPurchaseManager::addToCart(product(true, QStringLiteral("promo-kit"), QStringLiteral("Kit"), 1999), 1);
    KTPurchaseManager::addToCart(product(false, QStringLiteral("promo-salt"), QStringLiteral("Salt"), 500), 1);
    auto *summary = pushSummary();
    ASSERT_TRUE(summary);
    // Blanks and the newline around the code are dropped, as the reopened entry shows below.
    enterCode(summary, QStringLiteral("  TENOFF\n"));
    ASSERT_TRUE(KTPurchaseManager::discount());
    EXPECT_EQ(summary->discountLabel(), QStringLiteral("-$2"));

    summary->_onPromoPress();
    ASSERT_TRUE(summary->promoAlert());
    EXPECT_EQ(summary->promoAlert()->text(), QStringLiteral("TENOFF")) << "the entry opens with the applied code";
    summary->_onPromoPress();
    EXPECT_EQ(KTAlertView::openAlerts().size(), 1) << "one entry at a time";
    // Typed here and not through enterCode, because the overlay has to be seen while the look-up
    // is still running, and enterCode returns after it has ended.
    summary->promoAlert()->setText(QStringLiteral("NOSUCHCODE"));
    summary->promoAlert()->_onButtonPress(1);
    QPointer<KTActivityOverlay> overlay = KTActivityOverlay::overlayOver(scenes.navigation()->topViewController());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(), tr("PROMO_CHECKING"));
    awaitIdle();
    EXPECT_EQ(alertTexts(), QStringList{alert(tr("PROMO_ERROR_TITLE"), tr("PROMO_ERROR_MESSAGE"))});
    closeAlerts();
    ASSERT_TRUE(KTPurchaseManager::discount());
    EXPECT_EQ(KTPurchaseManager::discount()->code(), QStringLiteral("TENOFF")) << "a refused code keeps the old discount";
    EXPECT_EQ(summary->totalPrice(), QStringLiteral("$22"));

    // Two look-ups at once: only the newest one's answer counts, whichever way it goes.
    summary->applyPromoCode(QStringLiteral("FIVEDOLLARS"));
    // The good code is the older one here, so its answer is dropped and the newer refusal raises
    // the single alert. The discount stays at TENOFF, set before both calls.
    summary->applyPromoCode(QStringLiteral("NOSUCHCODE"));
    awaitIdle();
    EXPECT_EQ(alertTexts().size(), 1);
    closeAlerts();
    EXPECT_EQ(KTPurchaseManager::discount()->code(), QStringLiteral("TENOFF"));
    EXPECT_EQ(KTDataManager::session()->user()->discount, KTPurchaseManager::discount())
        << "the older answer's discount does not stay on the user";
    // The reverse order: the refusal now belongs to the older look-up, so it raises no alert, and
    // the discount moves from TENOFF to FIVEDOLLARS.
    summary->applyPromoCode(QStringLiteral("NOSUCHCODE"));
    summary->applyPromoCode(QStringLiteral("FIVEDOLLARS"));
    awaitIdle();
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_EQ(KTPurchaseManager::discount()->code(), QStringLiteral("FIVEDOLLARS"));

    // An entry of nothing but blanks counts as empty, which is how a buyer takes a discount off.
    enterCode(summary, QStringLiteral(" \t\n "));
    EXPECT_FALSE(KTPurchaseManager::discount());
    EXPECT_EQ(summary->discountLabel(), QString());
    EXPECT_EQ(summary->discountButtonTitle(), tr("PROMO_HAVE"));
}

TEST_F(CheckoutSummary, ACodeStaysOnePathSegment)
{
    auto *summary = pushSummary();
    ASSERT_TRUE(summary);
    // The service logs the path decoded: a code sent raw would lose what follows "?" or "#" to
    // the query or the fragment.
    for (const QString &code : {QStringLiteral("A/B"), QStringLiteral("A?B=1"), QStringLiteral("A#B")}) {
        // The service refuses all three codes, so the alert is expected. It is closed in each
        // pass, or the next one would find two.
        enterCode(summary, code);
        EXPECT_EQ(alertTexts(), QStringList{alert(tr("PROMO_ERROR_TITLE"), tr("PROMO_ERROR_MESSAGE"))}) << code.toStdString();
        closeAlerts();
        const QJsonObject request = lastApiRequest();
        // For "A?B=1" the path must end in the whole code and the query must be empty; sent raw,
        // the path would end in "A" and the query would be "B=1".
        EXPECT_EQ(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/discount_code/") + code) << code.toStdString();
        EXPECT_EQ(request.value(QStringLiteral("query")).toString(), QString()) << code.toStdString();
    }
}

TEST_F(CheckoutContainer, StepsTitlesAndPanelsFollowTheStepScreens)
{
    // Checks everything that follows the step number. At step 1 the second image is the one with a
    // name, the shipping panel shows and the billing panel stays hidden.
    const auto expectStep = [&](int step, const char *title, const char *back) {
        EXPECT_EQ(checkout->step(), step);
        EXPECT_EQ(checkout->title(), QString::fromLatin1(title));
        EXPECT_EQ(checkout->backTitle(), QString::fromLatin1(back));
        for (int button = 0; button < 3; ++button)
            EXPECT_EQ(checkout->stepImages().at(button).isEmpty(), button != step) << step << "/" << button;
        EXPECT_EQ(panel("shippingPanel")->isVisible(), step >= 1) << step;
        EXPECT_EQ(panel("billingPanel")->isVisible(), step >= 2) << step;
    };
    expectStep(0, "Where to deliver?", "< Ingredients");
    // Opacity is checked apart from visibility because the panel fades in at step 1 and has to
    // start from 0.
    EXPECT_EQ(panel("shippingPanel")->opacity(), 0);

    auto *shipping = shown<KTCheckoutShippingViewController>();
    // Emptied so that the second street line is known; the trailing space in "1 Main St " below is
    // what its join leaves behind.
    type(shipping, QStringLiteral("street2"), QString());
    shipping->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown<KTCheckoutBillingViewController>(); }, 10000));
    expectStep(1, "How are you paying?", "< Shipping");
    EXPECT_EQ(checkout->shippingLines(), QStringList({QStringLiteral("Ada Lovelace"), QStringLiteral("1 Main St "),
                                                      QStringLiteral("New York, NY 10001"), QStringLiteral("212-555-0100")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel("shippingPanel")->opacity() == 1; }, 2000)) << "the panel fades in";

    auto *billing = shown<KTCheckoutBillingViewController>();
    type(billing, QStringLiteral("cc_num"), QString::fromLatin1(kGoodCard));
    type(billing, QStringLiteral("cc_exp"), QStringLiteral("12/39"));
    type(billing, QStringLiteral("cc_cvc"), QStringLiteral("123"));
    billing->_onSecondaryNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checkout->step() == 2; }, 5000));
    expectStep(2, "When to deliver?", "< Billing");
    EXPECT_TRUE(QTest::qWaitFor([&] { return checkout->billingLines().first() == QStringLiteral("Card ending in 4242"); }, 2000))
        << "the panel shows what the billing form saved as it left";
    // No billing address was typed in this test, yet the panel shows the same city line as the
    // shipping address.
    EXPECT_EQ(checkout->billingLines().at(3), QStringLiteral("New York, NY 10001"));

    checkout->_onShippingPress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown<KTCheckoutShippingViewController>(); }, 5000));
    expectStep(0, "Where to deliver?", "< Ingredients");
    // Going back pops the later forms instead of pushing a second shipping form, which is why the
    // billing press that follows finds no form to return to.
    EXPECT_EQ(checkout->stepsNavigation()->viewControllers().size(), 1);
    checkout->_onBillingPress();
    EXPECT_TRUE(shown<KTCheckoutShippingViewController>()) << "no billing form on the stack: nothing";

    checkout->_onBackPress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes->navigation()->topViewController() != checkout; }, 5000))
        << "back from the first step leaves checkout";
}

// Each step in the container with the summary holding a discount, saved as PNGs at both sizes.
TEST_F(CheckoutSummary, EachStepDrawsAtBothSizes)
{
    // CheckoutSummary does not restore the idiom in a TearDown, so this body keeps it here and
    // puts it back at its end.
    const KTIdiom idiom = KTDeviceIdiom::current();
    const auto user = KTDataManager::session()->user();
    giveShippingAddress(*user);
    user->ccNumber = QStringLiteral("4242");
    user->deliveryWindows.clear();
    for (const char *id : {"Tuesday, 5 to 8 pm", "Thursday, 6 to 9 pm"}) {
        auto window = std::make_shared<KTDeliveryWindow>();
        // A cut-off of 22 is well after the 02:00 UTC set below, so both windows still have a slot
        // for today.
        window->fromDictionary({{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("description"), QString::fromLatin1(id)},
                                {QStringLiteral("notes"), QStringLiteral("Leave the box at the door.")}, {QStringLiteral("utc_cutoff"), 22.0}});
        user->deliveryWindows.append(window);
    }
    // Early in the UTC day: the tests' zone (UTC+14) is on the same date, so today reads "Today".
    KTClock::setNow(QDateTime(QDate(2026, 12, 15), QTime(2, 0), Qt::UTC));
    KTPurchaseManager::addToCart(product(true, QStringLiteral("shot-kit"), QStringLiteral("Roast Chicken with Lemon"), 1999, 4), 1);
    KTPurchaseManager::addToCart(product(false, QStringLiteral("shot-oil"), QStringLiteral("Olive Oil"), 500), 1);
    auto discount = std::make_shared<KTDiscount>();
    discount->fromDictionary({{QStringLiteral("uuid"), QStringLiteral("shot-discount")}, {QStringLiteral("code"), QStringLiteral("TENOFF")},
                              {QStringLiteral("amount"), 10}, {QStringLiteral("type"), QVariantMap{{QStringLiteral("id"), 1}}}});
    KTPurchaseManager::discount(discount);

    const struct {
        const char *name;
        KTIdiom kind;
        QSize size;
    } sizes[] = {{"phone", KTIdiom::Phone, SceneWindow::kPhone}, {"tablet", KTIdiom::Tablet, SceneWindow::kTablet}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.name);
        KTDeviceIdiom::set(size.kind);
        // Made after the idiom is set and local to the pass, so the phone's window is gone before
        // the tablet's is built.
        SceneWindow window(size.size);
        auto *checkout = qobject_cast<KTCheckoutViewController *>(window.push(QStringLiteral("KTCheckoutViewController")));
        ASSERT_TRUE(checkout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checkout->stepsNavigation() && checkout->stepsNavigation()->topViewController(); }, 5000));
        const auto shoot = [&](const QString &state) {
            // Gives fades and layout time to settle, so the picture does not catch a panel half
            // drawn.
            QTest::qWait(400);
            const QImage shot = window.saveShot(QStringLiteral("KTCheckoutViewController-%1-%2").arg(state, QLatin1String(size.name)));
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << state.toStdString();
        };
        shoot(QStringLiteral("shipping"));
        // Pushed straight on the steps' stack without animation, so the pictures need no submitted
        // form and no accepted card.
        ASSERT_TRUE(checkout->stepsNavigation()->pushScreen(QStringLiteral("KTCheckoutBillingViewController"), false));
        auto *billing = qobject_cast<KTCheckoutBillingViewController *>(checkout->stepsNavigation()->topViewController());
        ASSERT_TRUE(billing);
        billing->setIsBillingSame(true);
        shoot(QStringLiteral("billing-same"));
        billing->setIsBillingSame(false);
        shoot(QStringLiteral("billing-different"));
        ASSERT_TRUE(checkout->stepsNavigation()->pushScreen(QStringLiteral("KTCheckoutDeliveryViewController"), false));
        auto *delivery = qobject_cast<KTCheckoutDeliveryViewController *>(checkout->stepsNavigation()->topViewController());
        ASSERT_TRUE(delivery);
        // The row needs its cell before the tap, and the tap makes the picture show a chosen slot.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivery->tableView()->cellForRowAtIndexPath({0, 0}); }, 3000));
        delivery->tableView()->cellWasTapped({0, 0});
        shoot(QStringLiteral("delivery"));
        checkout->stepsNavigation()->popToRootViewController(false);
    }
    KTDeviceIdiom::set(idiom);
}
