// The recipe order screen and its pantry list against the development service: the kit's
// ingredient lines, the cart reset and the price per person, the pantry rows following the cart,
// the checkout gate through sign-in, and the support and social buttons.
#include "OrderScreenFixture.h"

#include "OpenedUrls.h"
#include "app/KTAppDelegate.h"
#include "account/KTDiscount.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTConfig.h"

#include <QTemporaryDir>
#include <QUrlQuery>

namespace {
// The amount is in cents, so 2500 takes 25.00 off the order. The type is a nested dictionary with
// an id, as in the service's answers.
std::shared_ptr<KTDiscount> fixedDiscount(int cents)
{
    auto discount = std::make_shared<KTDiscount>();
    discount->fromDictionary({{QStringLiteral("uuid"), QStringLiteral("discount-uuid")},
                              {QStringLiteral("code"), QStringLiteral("FIXED")},
                              {QStringLiteral("amount"), cents},
                              {QStringLiteral("type"), QVariantMap{{QStringLiteral("id"), KTDiscount::kFixedAmount}}}});
    return discount;
}

// While it lives the desktop has no default application for any address: its lists of them
// are looked for in an empty folder.
class NoDesktopHandlers
{
public:
    // The old values are saved in the order of kVariables, because the destructor pairs them up
    // again by index. An unset variable is kept as nullopt, so that it is not confused with one
    // set to an empty text.
    NoDesktopHandlers()
    {
        for (const char *variable : kVariables) {
            saved.append(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt);
            qputenv(variable, empty.path().toUtf8());
        }
    }
    // Variables that were unset before are removed again, since setting them to an empty text
    // would leave the environment different. The temporary folder is a member, so it is deleted
    // only after this body has stopped the variables from pointing to it.
    ~NoDesktopHandlers()
    {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            if (saved.at(i))
                qputenv(kVariables[i], *saved.at(i));
            else
                qunsetenv(kVariables[i]);
        }
    }

private:
    // Handler lists can lie in the user's own folders or in the system-wide ones, under
    // configuration or data. All four variables have to be redirected, or a lookup could still
    // find an application through the one left out.
    static constexpr const char *kVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    QTemporaryDir empty;
    QList<std::optional<QByteArray>> saved;
};

// Only cells on view are read, so a list longer than the table would come back cut short. The
// cases below stay at four rows or fewer for the comparison to work.
QStringList shownLines(KTRecipeOrderViewController *order)
{
    QStringList lines;
    for (KTTableViewCell *cell : order->ingredientsTable()->visibleCells())
        lines.append(cell->property("label").toString());
    return lines;
}
}

// An ingredient line is left out when it contains the name of a pantry option, whatever the case
// of the letters. So "2 tbsp Olive Oil" goes when "olive oil" is on offer. An empty name is
// contained in any text and would empty the list, so it must match nothing.
TEST_F(OrderScreenTest, TheKitListsEveryIngredientLineThatIsNoPantryOption)
{
    const struct {
        const char *what;
        QString ingredients;
        QList<PantryOption> pantry;
        QStringList shown;
    } cases[] = {
        {"a pantry name inside a line, in another case", QStringLiteral("1 onion\n2 tbsp Olive Oil\n2 lemons"),
         {{QStringLiteral("olive oil"), 899}}, {QStringLiteral("1 onion"), QStringLiteral("2 lemons")}},
        {"an empty pantry name", QStringLiteral("1 onion\n2 tbsp Olive Oil"), {{QString(), 100}},
         {QStringLiteral("1 onion"), QStringLiteral("2 tbsp Olive Oil")}},
        {"empty lines stay as rows", QStringLiteral("1 onion\n\n2 Lemons\n"), {{QStringLiteral("salt"), 649}},
         {QStringLiteral("1 onion"), QString(), QStringLiteral("2 Lemons"), QString()}},
        {"two options in one line", QStringLiteral("Flaky salt and peppercorns\n1 egg"),
         {{QStringLiteral("peppercorns"), 599}, {QStringLiteral("flaky salt"), 649}}, {QStringLiteral("1 egg")}},
    };
    Screen screen;
    ASSERT_TRUE(screen.order);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        screen.order->setRecipe(orderRecipe(QStringLiteral("Kit"), c.ingredients, 2, 1999, c.pantry));
        // The screen's own list is right as soon as the recipe is set, while the table's cells
        // need the event loop to catch up, so the next check waits for them.
        EXPECT_EQ(screen.order->ingredients(), c.shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownLines(screen.order) == c.shown; }, 2000)) << shownLines(screen.order).join(u'|').toStdString();
        // The pantry list has a row for each option, including the one with an empty name and the
        // salt that matches no ingredient line.
        EXPECT_EQ(screen.pantry()->numberOfRowsInSection(screen.pantry()->tableView(), 0), c.pantry.size());
    }
    EXPECT_EQ(screen.order->prepTime(), QStringLiteral("Prep\n20min"));
    EXPECT_EQ(screen.order->totalTime(), QStringLiteral("Cook\n85min"));
    EXPECT_EQ(screen.order->servingSize(), QStringLiteral("Serves\n2"));
}

// The price is the cart's total less the discount, divided by the servings and rounded to whole
// dollars. 19.99 / 4 is 4.9975 and reads $5; 24.99 / 4 is 6.2475 and reads $6. A serving size of 0
// is taken as 1, giving $20, and a discount of 25.00 on 19.99 stops at $0.
TEST_F(OrderScreenTest, ThePricePerPersonFollowsTheCart)
{
    const struct {
        const char *what;
        int servings;
        bool withPantry;
        int discountCents;
        QString price;
    } cases[] = {
        {"19.99 for four", 4, false, 0, QStringLiteral("$5/person (4 servings)")},
        {"with a pantry product of 5.00: 24.99 for four", 4, true, 0, QStringLiteral("$6/person (4 servings)")},
        {"no serving size counts as one", 0, false, 0, QStringLiteral("$20/person (1 servings)")},
        {"a fixed discount above the total", 4, false, 2500, QStringLiteral("$0/person (4 servings)")},
    };
    Screen screen;
    ASSERT_TRUE(screen.order);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        screen.order->setRecipe(orderRecipe(QStringLiteral("Priced"), QStringLiteral("1 onion"), c.servings, 1999,
                                            {{QStringLiteral("Smoked paprika"), 500}}));
        // The discount has to follow setRecipe, because a new recipe clears it. Setting it is
        // followed by a cart update, which is what makes the screen read the price again.
        if (c.discountCents) {
            KTPurchaseManager::discount(fixedDiscount(c.discountCents));
            KTPurchaseManager::_cartUpdate();
        }
        if (c.withPantry) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen.pantryCell(0) != nullptr; }, 2000));
            ASSERT_TRUE(screen.tapPantryRow(0));
        }
        EXPECT_TRUE(screen.priceReads(c.price)) << screen.order->totalPrice().toStdString();
    }

    // Off screen the price is not followed; back on screen it is read again.
    screen.order->beginAppearanceTransition(false, false);
    screen.order->endAppearanceTransition(false);
    // The last case leaves the text at $0. Without the discount the cart comes to $5 a person, so
    // an update that got through while the screen is off would be seen.
    const QString before = screen.order->totalPrice();
    KTPurchaseManager::discount(nullptr);
    KTPurchaseManager::_cartUpdate();
    QTest::qWait(100);
    EXPECT_EQ(screen.order->totalPrice(), before);
    screen.order->beginAppearanceTransition(true, false);
    // The price is already right when the appearance begins, without a call to end it, so the user
    // does not see the old one while the screen comes in.
    EXPECT_EQ(screen.order->totalPrice(), QStringLiteral("$5/person (4 servings)"));
}

TEST_F(OrderScreenTest, OnlyANewRecipeResetsTheCartDiscountAndCard)
{
    Screen screen;
    ASSERT_TRUE(screen.order);
    const auto recipe = orderRecipe(QStringLiteral("Kept"), QStringLiteral("1 onion"), 2, 1999, {{QStringLiteral("Sea salt"), 649}});
    screen.order->setRecipe(recipe);
    ASSERT_EQ(KTPurchaseManager::cartSize(), 1);
    EXPECT_TRUE(KTPurchaseManager::inCart(recipe));
    // A pantry product, a discount and a card are put in place after the first setRecipe, so that
    // each of them can show whether a later call resets the order.
    KTPurchaseManager::addToCart(recipe->pantry().first(), 1);
    KTPurchaseManager::discount(fixedDiscount(200));
    KTPurchaseManager::paymentInfo(QVariantMap{{QStringLiteral("cc_num"), QStringLiteral("4242424242424242")}});

    screen.order->setRecipe(recipe);
    EXPECT_EQ(KTPurchaseManager::cartSize(), 2) << "the same recipe keeps the pantry choice";
    EXPECT_TRUE(KTPurchaseManager::discount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.pantryCell(0) && screen.pantryCell(0)->isSelected(); }, 2000))
        << "and the list is given it again";

    // This recipe has no pantry options, so a cart of one item can only be the recipe itself, and
    // the sea salt has gone with the first order.
    const auto other = orderRecipe(QStringLiteral("Other"), QStringLiteral("1 egg"), 2, 2599);
    screen.order->setRecipe(other);
    EXPECT_EQ(KTPurchaseManager::cartSize(), 1);
    EXPECT_TRUE(KTPurchaseManager::inCart(other));
    EXPECT_FALSE(KTPurchaseManager::discount());
    EXPECT_FALSE(KTPurchaseManager::paymentInfo()) << "no card is carried over to another recipe's order";
}

TEST_F(OrderScreenTest, PantryRowsAreTickedExactlyWhileTheirProductIsInTheCart)
{
    Screen screen;
    ASSERT_TRUE(screen.order);
    const auto recipe = orderRecipe(QStringLiteral("Pantry"), QStringLiteral("1 onion"), 2, 1999,
                                    {{QStringLiteral("Olive oil"), 899}, {QStringLiteral("Sea salt"), 649}});
    screen.order->setRecipe(recipe);
    const auto products = recipe->pantry();
    KTPurchaseManager::addToCart(products.at(1), 1);
    // Setting the same recipe again keeps the cart and passes the choice on to the list. That is
    // how the sea salt, added to the cart directly, gets its tick without a tap.
    screen.order->setRecipe(recipe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.pantryCell(0) && screen.pantryCell(1); }, 2000));
    EXPECT_EQ(screen.pantryCell(0)->checkboxImage(), QStringLiteral("pantry_unselected.png"));
    EXPECT_EQ(screen.pantryCell(1)->checkboxImage(), QStringLiteral("pantry_selected.png")) << "in the cart when first shown";
    EXPECT_EQ(screen.pantryCell(1)->name(), QStringLiteral("Sea salt"));

    // The taps build on each other. Only the second product is in the cart at the start; tapping
    // row 0 gives both, row 1 then leaves the first, and row 0 again leaves none. The flags hold
    // the state after each tap, so the rows cannot be reordered.
    const struct {
        const char *what;
        int row;
        bool first;
        bool second;
    } taps[] = {
        {"the first row joins the second", 0, true, true},
        {"the second row leaves", 1, true, false},
        {"the first row leaves", 0, false, false},
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(tap.what);
        QTest::qWait(100);
        ASSERT_TRUE(screen.tapPantryRow(tap.row));
        EXPECT_EQ(KTPurchaseManager::inCart(products.at(0)), tap.first);
        EXPECT_EQ(KTPurchaseManager::inCart(products.at(1)), tap.second);
        // There is no wait between the tap and these checks: the cart and both ticks must agree as
        // soon as the tap has been handled.
        EXPECT_EQ(screen.pantryCell(0)->isSelected(), tap.first);
        EXPECT_EQ(screen.pantryCell(1)->isSelected(), tap.second);
    }
    EXPECT_TRUE(KTPurchaseManager::inCart(recipe)) << "the recipe itself stays";
}

TEST_F(OrderScreenTest, CheckoutStartsOnceForASignedInUserAndResumesAfterSignIn)
{
    QList<KTAppDelegate::LoginCompletion> logins;
    KTAppDelegate::setLoginModalPresenter([&](KTAppDelegate::LoginCompletion done) { logins.append(std::move(done)); });
    const auto recipe = orderRecipe(QStringLiteral("Gate"), QStringLiteral("1 onion"), 2, 1999);
    const int starts = analyticsEvents(QStringLiteral("OrderStart"));
    {
        // The screen lives in a scope of its own, so that it can be destroyed while a sign-in it
        // asked for is still open.
        Screen screen;
        ASSERT_TRUE(screen.order);
        screen.order->setRecipe(recipe);
        // The first attempt goes through the real button, to show that it is connected. The later
        // ones call its handler directly.
        ASSERT_TRUE(screen.window.click(screen.order, QStringLiteral("checkoutButton")));
        ASSERT_EQ(logins.size(), 1) << "signed out: the sign-in panel";
        logins.takeFirst()(false);
        EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts) << "a cancelled sign-in does nothing";

        screen.order->_onCheckoutPress();
        ASSERT_EQ(logins.size(), 1);
        ASSERT_FALSE(await([](auto done) { KTServerDataManager::login(QStringLiteral("fb-test-token-1"), done); }));
        ASSERT_TRUE(KTDataManager::isLoggedIn());
        logins.takeFirst()(true);
        EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts + 1) << "asked again without a second press";

        screen.order->_onCheckoutPress();
        EXPECT_TRUE(logins.isEmpty()) << "signed in: no panel";
        EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts + 2);

        // Signing out closes the gate again, so the next press leaves a completion waiting in the
        // list when the screen goes away.
        signOutLocally();
        screen.order->_onCheckoutPress();
        ASSERT_EQ(logins.size(), 1);
    }
    // The sign-in ends after the screen is gone: nothing is asked of it.
    ASSERT_FALSE(await([](auto done) { KTServerDataManager::login(QStringLiteral("fb-test-token-1"), done); }));
    // The user is signed in and the completion is told so, which started an order earlier on. Here
    // the screen no longer exists, so the completion must not touch it, and the count stays at two
    // above the start.
    logins.takeFirst()(true);
    EXPECT_EQ(analyticsEvents(QStringLiteral("OrderStart")), starts + 2);
    KTAppDelegate::setLoginModalPresenter(nullptr);
}

TEST_F(OrderScreenTest, SupportMailAsksAboutTheRecipeAndSaysHowToEnableMailWithoutAHandler)
{
    Screen screen;
    ASSERT_TRUE(screen.order);
    const QString name = QStringLiteral("Crème & Brûlée? #1 100%");
    screen.order->setRecipe(orderRecipe(name, QStringLiteral("1 onion"), 2, 1999));
    {
        OpenedUrls mail;
        ASSERT_TRUE(screen.window.click(screen.order, QStringLiteral("supportButton")));
        ASSERT_EQ(mail.opened.size(), 1);
        const QUrl url = mail.opened.first();
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), KTConfig::supportEmail()) << "the configured support address";
        const QUrlQuery fields(url);
        // The two spaces before the name are part of the expected subject, so the comparison fails
        // if one of them is dropped.
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Question about  ") + name);
        EXPECT_EQ(fields.queryItems().size(), 1) << "no body";
    }

    {
        // The empty desktop lasts just for this press, and the variables are back before the alert
        // is checked. The screen's real search for a mail application runs here, with no replaced
        // answer.
        NoDesktopHandlers none;
        screen.order->_onSupportPress();
    }
    ASSERT_EQ(KTAlertView::openAlerts().size(), 1);
    EXPECT_EQ(KTAlertView::openAlerts().first()->content().title, QStringLiteral("Enable Email"));
    EXPECT_EQ(KTAlertView::openAlerts().first()->content().message, QStringLiteral("Please add an email account to your device"));
    closeAlerts();

    ASSERT_TRUE(screen.window.click(screen.order, QStringLiteral("socialButton")));
    ASSERT_EQ(KTAlertView::openAlerts().size(), 1);
    // The texts are read before closeAlerts, since the reference may point into the alert. The
    // title is compared with its trailing space.
    const auto &social = KTAlertView::openAlerts().first()->content();
    EXPECT_EQ(social.title, QStringLiteral("Faux Pas "));
    EXPECT_EQ(social.message, QStringLiteral("It is too soon to be social. We don't want to let the cat out of the bag."));
    EXPECT_EQ(social.buttons, QStringList{QStringLiteral("My Bad")});
    closeAlerts();
}
