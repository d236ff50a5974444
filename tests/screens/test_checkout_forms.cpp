// The shipping and billing forms against the development service: each check with its own
// message before anything is sent, the postal code asked once until it changes, the card's
// Luhn and expiry checks, and what leaving the billing form keeps of the card.
#include "CheckoutFixture.h"

#include "screens/KTCheckoutBillingViewController.h"
#include "screens/KTCheckoutShippingViewController.h"

namespace {
// Drives the shipping and billing forms through a fixture that signs a user in and then pushes a
// storyboard scene into a test window. A test types into named fields, calls the form's own submit
// or segue method, and reads back alerts, the request log, the navigation stack and the signed-in
// user. Sign-in has to come before the push, because the forms fill their fields from that user.
// Tests that return to a form pop the next screen and reuse the same form pointer, so what the
// form remembers carries over from one step to the next.
class CheckoutForms : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        user = signIn();
    }

    // A scene of another type yields null and a recorded failure that names the scene.
    // GoogleTest's ASSERT macros need a function returning void, so this one uses EXPECT and
    // leaves it to the caller to stop with ASSERT_TRUE before using the pointer.
    template <class Screen>
    Screen *push(const char *scene)
    {
        auto *screen = qobject_cast<Screen *>(scenes.push(QString::fromLatin1(scene)));
        EXPECT_TRUE(screen) << scene;
        return screen;
    }

    SceneWindow scenes;
    std::shared_ptr<KTUser> user;
};
}

TEST_F(CheckoutForms, ShippingRefusesTheFirstBadFieldBeforeAskingTheService)
{
    auto *form = push<KTCheckoutShippingViewController>("KTCheckoutShippingViewController");
    ASSERT_TRUE(form);
    EXPECT_EQ(fieldText(form, QStringLiteral("street")), QStringLiteral("1 Main St")) << "filled from the user's address";
    // One row per refusal. The state and postal code rows use text one character short, "N" and
    // "1000", so they check the length as well as the presence of a value.
    const struct {
        const char *field;
        QString text;
        const char *message;
    } cases[] = {
        {"first", QString(), "SHIPPING_FIRST_NAME_ERROR_MESSAGE"},
        {"last", QString(), "SHIPPING_LAST_NAME_ERROR_MESSAGE"},
        {"street", QString(), "SHIPPING_STREET_ERROR_MESSAGE"},
        {"city", QString(), "SHIPPING_CITY_ERROR_MESSAGE"},
        {"state", QStringLiteral("N"), "SHIPPING_STATE_ERROR_MESSAGE"},
        {"zip", QStringLiteral("1000"), "SHIPPING_POSTAL_CODE_ERROR_MESSAGE"},
    };
    for (const auto &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // The valid text is put back at the end of the pass, so exactly one field is bad at a
        // time. Without that, the emptied first name would still be refused in the row for the
        // last name.
        const QString kept = fieldText(form, field);
        type(form, field, c.text);
        const auto error = form->_submit();
        ASSERT_TRUE(error) << c.field;
        // The error's code is the tag of the refused field, which ties the refusal to the right
        // field and not just to the right message.
        EXPECT_EQ(error->code, findItem(form, field)->property("tag").toInt()) << c.field;
        // Comparing the whole list also proves that a single alert was raised. The alerts are
        // closed afterwards so that the next row starts from an empty list.
        EXPECT_EQ(alertTexts(), QStringList{alert(tr("SHIPPING_ERROR_TITLE"), tr(c.message))}) << c.field;
        closeAlerts();
        type(form, field, kept);
    }
    EXPECT_EQ(apiCalls(QStringLiteral("GET"), QStringLiteral("delivery_windows/10001")), 0);
}

TEST_F(CheckoutForms, ThePostalCodeIsAskedOnceUntilItChanges)
{
    auto *form = push<KTCheckoutShippingViewController>("KTCheckoutShippingViewController");
    ASSERT_TRUE(form);
    type(form, QStringLiteral("zip"), QStringLiteral("99999"));
    form->submit();
    // Looked up before awaitIdle, while the request is still out and the form is covered.
    QPointer<KTActivityOverlay> overlay = KTActivityOverlay::overlayOver(form);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(), tr("SHIPPING_VERIFY_TITLE"));
    awaitIdle();
    EXPECT_EQ(alertTexts(), QStringList{alert(tr("SHIPPING_ERROR_TITLE"), tr("SHIPPING_DELIVERY_ERROR_MESSAGE"))});
    EXPECT_FALSE(form->isPostalCodeVerified());
    EXPECT_EQ(scenes.navigation()->topViewController(), form) << "a refused code stays on the form";
    closeAlerts();

    type(form, QStringLiteral("zip"), QStringLiteral("10001"));
    form->submit();
    awaitIdle();
    // The accepted code moves on to billing without another call from the test: the push follows
    // from the service's answer.
    ASSERT_TRUE(qobject_cast<KTCheckoutBillingViewController *>(scenes.navigation()->topViewController()));
    EXPECT_EQ(apiCalls(QStringLiteral("GET"), QStringLiteral("delivery_windows/10001")), 1);
    EXPECT_EQ(user->deliveryWindows.size(), 3) << "the service's windows for 10001 are on the user";
    EXPECT_EQ(user->shipping()->postalCode, QStringLiteral("10001")) << "leaving saves the address";

    // Back to the same form object, which still holds its verified code. The wait is needed
    // because the form has to be on top before it is submitted again.
    scenes.navigation()->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes.navigation()->topViewController() == form; }, 3000));
    form->submit();
    awaitIdle();
    EXPECT_TRUE(qobject_cast<KTCheckoutBillingViewController *>(scenes.navigation()->topViewController()));
    EXPECT_EQ(apiCalls(QStringLiteral("GET"), QStringLiteral("delivery_windows/10001")), 1) << "verified: no second call";

    scenes.navigation()->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes.navigation()->topViewController() == form; }, 3000));
    // The field ends on 10001, the code already verified, yet it must be asked again. So an edit
    // itself drops the verification; comparing the final text with the last verified code would
    // leave the count at 1. The passing value 10002 is never sent, since nothing is submitted
    // between the two edits.
    type(form, QStringLiteral("zip"), QStringLiteral("10002"));
    type(form, QStringLiteral("zip"), QStringLiteral("10001"));
    form->submit();
    awaitIdle();
    EXPECT_EQ(apiCalls(QStringLiteral("GET"), QStringLiteral("delivery_windows/10002")), 0);
    EXPECT_EQ(apiCalls(QStringLiteral("GET"), QStringLiteral("delivery_windows/10001")), 2) << "an edited code is asked again";
}

TEST_F(CheckoutForms, BillingChecksTheCardThenTheAddressWhenItDiffers)
{
    // Expiry is judged against this fixed date. With the clock in December 2026, 12/26 is still
    // good and 11/26 has passed; on the real date these rows would change their result over time.
    KTClock::setNow(QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC));
    auto *form = push<KTCheckoutBillingViewController>("KTCheckoutBillingViewController");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isBillingSame()) << "no billing street yet: same as shipping";
    EXPECT_EQ(fieldText(form, QStringLiteral("first")), QStringLiteral("Ada")) << "the cardholder defaults to the shipping name";
    EXPECT_TRUE(fieldText(form, QStringLiteral("cc_num")).isEmpty());
    // Used as a mask, so a field may carry further hints, such as one for digits, and still pass.
    const int sensitive = int(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    for (const char *name : {"cc_num", "cc_exp", "cc_cvc"})
        EXPECT_EQ(findItem(form, QString::fromLatin1(name))->property("inputMethodHints").toInt() & sensitive, sensitive) << name;

    struct Case {
        bool same;
        QString card, expiry, cvc, state;
        QString refused;  // the field named in the alert; empty when the delivery step may follow
    };
    const QString good = QString::fromLatin1(kGoodCard);
    // The first two cards are the accepted lengths of 13 and 19 digits. The twelve-digit
    // 424242424242 passes Luhn, as its six pairs give 8 + 2 each and 60 in total, so its length
    // alone refuses it. The card ending in 41 has a good length but sums to 79, so Luhn refuses
    // it. State "N" is accepted while billing is the same as shipping and refused once it differs,
    // which shows that the address is checked just in the second case.
    const Case cases[] = {
        {true, QStringLiteral("4222222222222"), QStringLiteral("12/26"), QStringLiteral("123"), QStringLiteral("NY"), {}},
        {true, QStringLiteral("4242424242424242428"), QStringLiteral("01/30"), QStringLiteral("1234"), QStringLiteral("NY"), {}},
        {true, QStringLiteral("424242424242"), QStringLiteral("12/26"), QStringLiteral("123"), QStringLiteral("NY"), QStringLiteral("Credit Card #")},
        {true, QStringLiteral("4242424242424241"), QStringLiteral("12/26"), QStringLiteral("123"), QStringLiteral("NY"), QStringLiteral("Credit Card #")},
        {true, good, QStringLiteral("13/27"), QStringLiteral("123"), QStringLiteral("NY"), QStringLiteral("Expires")},
        {true, good, QStringLiteral("11/26"), QStringLiteral("123"), QStringLiteral("NY"), QStringLiteral("Expires")},
        {true, good, QStringLiteral("12/2"), QStringLiteral("123"), QStringLiteral("NY"), QStringLiteral("Expires")},
        {true, good, QStringLiteral("12/26"), QStringLiteral("12"), QStringLiteral("NY"), QStringLiteral("CVC")},
        {true, good, QStringLiteral("12/26"), QStringLiteral("123"), QStringLiteral("N"), {}},
        {false, good, QStringLiteral("12/26"), QStringLiteral("123"), QStringLiteral("N"), QStringLiteral("State")},
        {false, good, QStringLiteral("12/26"), QStringLiteral("123"), QStringLiteral("NY"), {}},
    };
    for (const Case &c : cases) {
        const std::string label = QString(c.card + QLatin1Char(' ') + c.expiry + QLatin1Char(' ') + c.state).toStdString();
        // Set for each row, so that no row depends on the switch left by the one before.
        form->setIsBillingSame(c.same);
        // The formats rewrite what is typed; the checks read the fields as set.
        type(form, QStringLiteral("cc_num"), c.card);
        type(form, QStringLiteral("cc_exp"), c.expiry);
        type(form, QStringLiteral("cc_cvc"), c.cvc);
        type(form, QStringLiteral("state"), c.state);
        // Runs the checks without performing the segue, so the form stays on top and can take the
        // next row.
        const bool allowed = form->shouldPerformSegueWithIdentifier(QStringLiteral("SegueToCheckoutDelivery"), nullptr);
        EXPECT_EQ(allowed, c.refused.isEmpty()) << label;
        // An accepted row expects an empty list, so a stray alert fails it even when the segue is
        // allowed.
        const QStringList expected = c.refused.isEmpty() ? QStringList()
            : QStringList{alert(QStringLiteral("Shipping Error"),
                                QStringLiteral("The '%1' field is invalid or missing. Please correct before continuing.").arg(c.refused))};
        EXPECT_EQ(alertTexts(), expected) << label;
        closeAlerts();
    }
    EXPECT_FALSE(apiRequests().contains(QStringLiteral("POST /api/checkout")));
}

TEST_F(CheckoutForms, TheSwitchHidesTheAddressAndMakesTheCvcTheLastField)
{
    auto *form = push<KTCheckoutBillingViewController>("KTCheckoutBillingViewController");
    ASSERT_TRUE(form);
    QQuickItem *address = form->findChild<QQuickItem *>(QStringLiteral("billingAddressView"));
    ASSERT_TRUE(address);
    const struct {
        bool same;
        const char *image;
        int returnKey;
    } cases[] = {{true, "billing_same.png", Qt::EnterKeyDone}, {false, "billing_different.png", Qt::EnterKeyNext}};
    for (const auto &c : cases) {
        // A click toggles the switch, so one click may land on the wrong side and a second brings
        // it back. Starting from "same", the first row takes two clicks and the second row one.
        ASSERT_TRUE(scenes.click(form, QStringLiteral("billingSameButton")));
        if (form->isBillingSame() != c.same) {
            ASSERT_TRUE(scenes.click(form, QStringLiteral("billingSameButton")));
        }
        EXPECT_EQ(form->billingSameImage(), QString::fromLatin1(c.image));
        EXPECT_EQ(address->isVisible(), !c.same);
        EXPECT_EQ(findItem(form, QStringLiteral("cc_cvc"))->property("returnKey").toInt(), c.returnKey);
        QQuickItem *scroll = findItem(form, QStringLiteral("billingScroll"));
        const qreal height = scroll->property("contentHeight").toReal();
        // With the address hidden the scroll area ends 70 below the address's top; otherwise it
        // reaches the address's bottom edge.
        EXPECT_DOUBLE_EQ(height, c.same ? address->y() + 70 : address->y() + address->height()) << c.image;
    }
    // Next on the CVC moves to the street while the address shows.
    QQuickItem *cvc = findItem(form, QStringLiteral("cc_cvc"));
    // The last row left the address showing, which this step relies on: the street must be visible
    // to take the focus.
    cvc->forceActiveFocus();
    form->textFieldShouldReturn(cvc);
    EXPECT_TRUE(findItem(form, QStringLiteral("street"))->hasActiveFocus());
}

TEST_F(CheckoutForms, LeavingBillingKeepsTheLastFourOnTheUserAndTheCardForTheOrderOnly)
{
    KTClock::setNow(QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC));
    auto *form = push<KTCheckoutBillingViewController>("KTCheckoutBillingViewController");
    ASSERT_TRUE(form);
    // Differs from the shipping name on purpose. While billing is the same as shipping, the name
    // typed for the card must not replace "Ada" in the billing address.
    type(form, QStringLiteral("first"), QStringLiteral("Charles"));
    type(form, QStringLiteral("cc_num"), QString::fromLatin1(kGoodCard));
    type(form, QStringLiteral("cc_exp"), QStringLiteral("12/29"));
    type(form, QStringLiteral("cc_cvc"), QStringLiteral("123"));
    ASSERT_TRUE(form->triggerSegueWithIdentifier(QStringLiteral("SegueToCheckoutDelivery")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes.navigation()->topViewController() != form; }, 3000));

    EXPECT_EQ(user->ccNumber, QStringLiteral("4242"));
    EXPECT_EQ(user->ccExpiration, QStringLiteral("12/29"));
    EXPECT_EQ(user->billing()->firstName, QStringLiteral("Ada")) << "same as shipping: the shipping name is the billing name";
    EXPECT_EQ(user->billing()->street, QStringLiteral("1 Main St"));
    // The full number and the CVC are held here for the order, while the user keeps the last four
    // digits. The expiry is split at the slash, so "12/29" becomes "12" and "29".
    const auto payment = KTPurchaseManager::paymentInfo();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->value(QStringLiteral("cc_num")).toString(), QString::fromLatin1(kGoodCard));
    EXPECT_EQ(payment->value(QStringLiteral("cc_cvc")).toString(), QStringLiteral("123"));
    EXPECT_EQ(payment->value(QStringLiteral("cc_exp")).toStringList(), QStringList({QStringLiteral("12"), QStringLiteral("29")}));
    EXPECT_FALSE(user->archivedData().contains(kGoodCard)) << "the session archive holds no card number";

    // A number of four characters or fewer keeps no digits at all.
    scenes.navigation()->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes.navigation()->topViewController() == form; }, 3000));
    type(form, QStringLiteral("cc_num"), QStringLiteral("424"));
    // Pushed directly, because "424" would be refused by the segue's checks. Leaving the form
    // still updates the user, and the "4242" kept earlier must be cleared rather than left behind.
    scenes.push(QStringLiteral("KTCheckoutSummaryViewController"));
    EXPECT_EQ(user->ccNumber, QString());
}
