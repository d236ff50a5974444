// The delivery step at set moments and against the development service: which slots show
// today, tomorrow or not at all, the day word by the device's local date, and one order per
// press with each failure's own message and everything kept for another try.
#include "CheckoutFixture.h"

#include "account/KTDiscount.h"
#include "screens/KTCheckoutDeliveryViewController.h"
#include "screens/KTDeliveryCell.h"
#include "platform/KTAppPaths.h"

#include <QDir>
#include <QDirIterator>

#include <ctime>

namespace {
// The id runs through the description and the notes, so a row's title or the notes on screen tell
// which window they came from. The cut-off is an hour of the UTC day with a fraction: 14.0 is
// 14:00 and 23.5 is 23:30.
std::shared_ptr<KTDeliveryWindow> window(const QString &id, float utcCutoff)
{
    auto made = std::make_shared<KTDeliveryWindow>();
    made->fromDictionary({{QStringLiteral("id"), id},
                          {QStringLiteral("description"), QStringLiteral("Window %1").arg(id)},
                          {QStringLiteral("notes"), QStringLiteral("Notes of %1").arg(id)},
                          {QStringLiteral("utc_cutoff"), utcCutoff}});
    return made;
}

QDateTime utc(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 15), QTime(hour, minute), Qt::UTC);
}

// The process's local time zone, for one test.
class LocalZone
{
public:
    // qgetenv gives a null array when TZ is not set and an empty one when it is set to nothing;
    // the destructor relies on that difference.
    explicit LocalZone(const char *zone) : previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again, as changing the variable alone need not move local
        // times already in use.
        tzset();
    }
    // Runs on leaving the test's scope, also when an ASSERT returns early, so the zone does not
    // leak into the next test.
    ~LocalZone()
    {
        if (previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous);
        tzset();
    }

private:
    QByteArray previous;
};

class CheckoutDelivery : public CheckoutTest
{
protected:
    KTCheckoutDeliveryViewController *pushDelivery()
    {
        delivery = qobject_cast<KTCheckoutDeliveryViewController *>(scenes.push(QStringLiteral("KTCheckoutDeliveryViewController")));
        // Cells may come after the push, so this waits until no row lacks one and gives null if
        // that takes over 3 seconds. With no rows the wait ends at once. Each call pushes another
        // screen, and `delivery` then points to the newest.
        if (delivery && !QTest::qWaitFor([&] { return !rows().contains(QStringLiteral("<no cell>")); }, 3000))
            return nullptr;
        return delivery;
    }
    // "title" of each row, or "-" for a hidden one.
    QStringList rows() const
    {
        QStringList shown;
        KTTableView *table = delivery->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto *cell = qobject_cast<KTDeliveryCell *>(table->cellForRowAtIndexPath({0, row}));
            // A missing cell is told apart from a hidden row, since the first means the table is
            // not ready and the second is an expected result.
            shown.append(!cell ? QStringLiteral("<no cell>") : cell->isRowHidden() ? QStringLiteral("-") : cell->title());
        }
        return shown;
    }
    // A signed-in buyer with the service's windows for 10001, a kit in the cart and a card.
    void prepareOrder(const QString &card = QString::fromLatin1(kGoodCard))
    {
        // Starts from a signed-out state because the refusal test calls this once for each case.
        signOutLocally();
        user = signIn();
        // A null error means the look-up succeeded; it has to finish before a screen is pushed, as
        // the rows are built from the user's windows.
        ASSERT_EQ(await([](auto done) { KTServerDataManager::deliveryWindows(QStringLiteral("10001"), done); }), nullptr);
        user->billing()->fromDictionary(user->shipping()->toDictionary());
        fillCartFromCatalogue();
        KTPurchaseManager::paymentInfo(QVariantMap{{QStringLiteral("cc_num"), card},
                                                   {QStringLiteral("cc_cvc"), QStringLiteral("123")},
                                                   {QStringLiteral("cc_exp"), QStringList{QStringLiteral("12"), QStringLiteral("39")}}});
    }
    void chooseFirstRow()
    {
        delivery->tableView()->cellWasTapped({0, 0});
        // Stops a test from pressing done with nothing chosen, which would give the wrong alert;
        // being inside a helper, the ASSERT does not end the test itself.
        ASSERT_TRUE(delivery->selectedWindow());
    }

    SceneWindow scenes;
    QPointer<KTCheckoutDeliveryViewController> delivery;
    std::shared_ptr<KTUser> user;
};
}

TEST_F(CheckoutDelivery, SlotsFollowEachWindowsCutOff)
{
    LocalZone zone("UTC");
    const auto windows = [](int count, float cutoff) {
        QList<std::shared_ptr<KTDeliveryWindow>> made;
        for (int i = 0; i < count; ++i)
            made.append(window(QString::number(i + 1), cutoff));
        return made;
    };
    const auto today = [](int id) { return QStringLiteral("Today: Window %1").arg(id); };
    const auto tomorrow = [](int id) { return QStringLiteral("Tomorrow: Window %1").arg(id); };
    const QString hidden = QStringLiteral("-");
    // There are four rows whenever there is a window. The first round through the windows reads
    // today up to the cut-off and tomorrow after it; rows of a later round read tomorrow before
    // the cut-off and are hidden after it, as tomorrow is then already listed. With three windows
    // at 13:59, row 3 returns to window 1 for tomorrow. Exactly 14:00 still counts as before.
    const struct {
        int count;
        QTime now;
        QStringList rows;
    } cases[] = {
        {1, QTime(13, 59), {today(1), tomorrow(1), tomorrow(1), tomorrow(1)}},
        {1, QTime(14, 1), {tomorrow(1), hidden, hidden, hidden}},
        {2, QTime(13, 59), {today(1), today(2), tomorrow(1), tomorrow(2)}},
        {2, QTime(14, 1), {tomorrow(1), tomorrow(2), hidden, hidden}},
        {2, QTime(14, 0), {today(1), today(2), tomorrow(1), tomorrow(2)}},
        {3, QTime(13, 59), {today(1), today(2), today(3), tomorrow(1)}},
        {3, QTime(14, 1), {tomorrow(1), tomorrow(2), tomorrow(3), hidden}},
        {4, QTime(13, 59), {today(1), today(2), today(3), today(4)}},
        {4, QTime(14, 1), {tomorrow(1), tomorrow(2), tomorrow(3), tomorrow(4)}},
        {0, QTime(13, 59), {}},
    };
    for (const auto &c : cases) {
        // The clock and the windows are set before the push because the slots are built from them,
        // so each case needs a new screen.
        KTClock::setNow(QDateTime(QDate(2026, 12, 15), c.now, Qt::UTC));
        KTDataManager::session()->user()->deliveryWindows = windows(c.count, 14.0f);
        ASSERT_TRUE(pushDelivery());
        EXPECT_EQ(rows(), c.rows) << c.count << " windows at " << c.now.toString().toStdString();
        EXPECT_EQ(findItem(delivery, QStringLiteral("noWindows")) != nullptr, c.count == 0);
    }
    // Each row carries its own window's cut-off.
    KTClock::setNow(utc(15, 0));
    KTDataManager::session()->user()->deliveryWindows = {window(QStringLiteral("1"), 14.0f), window(QStringLiteral("2"), 16.0f)};
    ASSERT_TRUE(pushDelivery());
    // At 15:00 window 1, cut off at 14, has moved to tomorrow while window 2, cut off at 16, still
    // has today. In the second round window 1 is hidden and window 2 offers tomorrow.
    EXPECT_EQ(rows(), QStringList({tomorrow(1), today(2), hidden, tomorrow(2)}));
    EXPECT_EQ(delivery->_translateIndex(-1), 0);
    // Rows wrap round the two windows, so row 3 gives 3 mod 2 = 1; an index below zero gives the
    // first window.
    EXPECT_EQ(delivery->_translateIndex(3), 1);

    delivery->tableView()->cellWasTapped({0, 1});
    EXPECT_EQ(delivery->deliveryNotes(), QStringLiteral("Notes of 2"));
    EXPECT_EQ(delivery->selectedDate(), utc(15, 0)) << "today's slot delivers on the moment it was built";
    auto *chosen = qobject_cast<KTDeliveryCell *>(delivery->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(chosen->radioImage(), QStringLiteral("radio_selected.png"));
    // Row 3 is window 2 as well, yet row 1 loses its mark: the choice is a row, meaning a window
    // on a given day, and not the window alone.
    delivery->tableView()->cellWasTapped({0, 3});
    EXPECT_EQ(chosen->radioImage(), QStringLiteral("radio_unselected.png"));
    EXPECT_EQ(delivery->selectedDate(), utc(15, 0).addSecs(86400));
}

TEST_F(CheckoutDelivery, AnEveningWestOfUtcReadsTomorrowForTodaysSlot)
{
    LocalZone zone("America/New_York");
    // 21:30 on the 14th in New York is 02:30 on the 15th in UTC, before the 03:00 cut-off.
    KTClock::setNow(utc(2, 30));
    // The cut-off of 3.0 is compared with 2.5 in UTC, so the slot is still open for the 15th,
    // which is tomorrow to a buyer whose calendar shows the 14th.
    KTDataManager::session()->user()->deliveryWindows = {window(QStringLiteral("1"), 3.0f)};
    ASSERT_TRUE(pushDelivery());
    EXPECT_EQ(rows().first(), QStringLiteral("Tomorrow: Window 1"));
    const auto cell = qobject_cast<KTDeliveryCell *>(delivery->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(cell->day(), utc(2, 30)) << "still today's slot, by its cut-off";
}

TEST_F(CheckoutDelivery, DoneWithoutAChoiceSendsNothing)
{
    // With 0 there is nothing to choose, with 2 there is a choice nobody made; both must give the
    // same message.
    for (int count : {0, 2}) {
        KTDataManager::session()->user()->deliveryWindows.clear();
        for (int i = 0; i < count; ++i)
            KTDataManager::session()->user()->deliveryWindows.append(window(QString::number(i), 23.5f));
        ASSERT_TRUE(pushDelivery());
        ASSERT_TRUE(scenes.click(delivery, QStringLiteral("doneButton")));
        EXPECT_EQ(alertTexts(), QStringList{alert(QStringLiteral("Delivery Error"),
                                                  QStringLiteral("You must select a delivery time before continuing."))}) << count;
        closeAlerts();
    }
    // Counted once after both passes, so neither may have sent an order.
    EXPECT_EQ(apiCalls(QStringLiteral("POST"), QStringLiteral("checkout")), 0);
}

TEST_F(CheckoutDelivery, EachRefusalHasItsMessageAndKeepsTheOrder)
{
    struct Case {
        const char *name;
        // Breaks one thing in an order that is otherwise good, so the message can be traced to
        // that one cause.
        std::function<void(CheckoutDelivery &)> spoil;
        const char *message;
        bool sent;
        // Set when the rows must be built and one chosen before the order is spoiled.
        bool afterChoice = false;
    };
    const Case cases[] = {
        {"withdrawn discount", [](CheckoutDelivery &) {
             auto gone = std::make_shared<KTDiscount>();
             gone->fromDictionary({{QStringLiteral("uuid"), QStringLiteral("00000000-0000-0000-0000-00000000dead")},
                                   {QStringLiteral("amount"), 10}, {QStringLiteral("type"), QVariantMap{{QStringLiteral("id"), 1}}}});
             KTPurchaseManager::discount(gone);
         }, "CHECKOUT_ERROR_DISCOUNT", true},
        {"withdrawn window", [](CheckoutDelivery &) {
             // Replaces the user's windows before the screen is pushed, so the row chosen is one
             // whose id the service refuses.
             KTDataManager::session()->user()->deliveryWindows = {window(QStringLiteral("10001-gone"), 23.9f)};
         }, "CHECKOUT_ERROR_DELIVERY", true},
        {"declined card", [](CheckoutDelivery &) {
             auto payment = *KTPurchaseManager::paymentInfo();
             payment.insert(QStringLiteral("cc_num"), QStringLiteral("4000000000000002"));
             KTPurchaseManager::paymentInfo(payment);
         }, "CHECKOUT_ERROR_PAYMENT", true},
        {"refused card", [](CheckoutDelivery &) {
             auto payment = *KTPurchaseManager::paymentInfo();
             payment.insert(QStringLiteral("cc_cvc"), QStringLiteral("1"));
             KTPurchaseManager::paymentInfo(payment);
         }, "CHECKOUT_ERROR_CC", true},
        {"session ended on the service", [](CheckoutDelivery &) {
             // The app still holds its session here, so the request goes out and the 401 comes
             // back as the answer.
             failNextApiCall(QStringLiteral("checkout"), 401);
         }, "CHECKOUT_ERROR_MESSAGE", true},
        {"signed out", [](CheckoutDelivery &) { signOutLocally(); }, "CHECKOUT_ERROR_MESSAGE", false, true},
    };
    for (const Case &c : cases) {
        // Clears the service's count of calls, so that each case can expect exactly one checkout
        // request, or none.
        server->control(QStringLiteral("reset"));
        KTPurchaseManager::emptyCart();
        prepareOrder();
        if (!c.afterChoice)
            c.spoil(*this);
        ASSERT_TRUE(pushDelivery());
        chooseFirstRow();
        if (c.afterChoice)
            c.spoil(*this);
        // Events add up over the cases, so the check is for one more than before the press.
        const int errors = analyticsEvents(QStringLiteral("OrderError"));
        // Taken after the spoiling, so the comparison below is with the card as it was when done
        // was pressed.
        const auto payment = KTPurchaseManager::paymentInfo();
        delivery->_onDonePress();
        QPointer<KTActivityOverlay> overlay = KTActivityOverlay::overlayOver(delivery);
        if (c.sent) {
            ASSERT_TRUE(overlay) << c.name;
            EXPECT_EQ(overlay->text(), QStringLiteral("Processing Order"));
        }
        awaitIdle();
        EXPECT_EQ(alertTexts(), QStringList{alert(tr("CHECKOUT_ERROR_TITLE"), tr(c.message))}) << c.name;
        closeAlerts();
        EXPECT_EQ(analyticsEvents(QStringLiteral("OrderError")), errors + 1) << c.name;
        EXPECT_EQ(apiCalls(QStringLiteral("POST"), QStringLiteral("checkout")), c.sent ? 1 : 0) << c.name;
        EXPECT_EQ(KTPurchaseManager::cartSize(), 1) << c.name << ": the cart stays";
        EXPECT_EQ(KTPurchaseManager::paymentInfo(), payment) << c.name << ": the card stays";
        EXPECT_TRUE(delivery->selectedWindow()) << c.name << ": the choice stays";
        EXPECT_EQ(scenes.navigation()->topViewController(), delivery.data()) << c.name;
    }
}

TEST_F(CheckoutDelivery, TwoPressesPlaceOneOrderAndTheCardIsForgotten)
{
    prepareOrder();
    QStringList confirmations;
    // The presenter writes to a local list by reference, so it is taken away again once the order
    // has finished.
    KTPurchaseManager::setAlertPresenter([&](const QString &title, const QString &, const QString &) { confirmations << title; });
    ASSERT_TRUE(pushDelivery());
    chooseFirstRow();
    const int completed = analyticsEvents(QStringLiteral("OrderComplete"));
    delivery->_onDonePress();
    // The second press comes before the event loop has run, while the first order is still waiting
    // for its answer.
    delivery->_onDonePress();
    awaitIdle();
    KTPurchaseManager::setAlertPresenter(nullptr);
    EXPECT_EQ(apiCalls(QStringLiteral("POST"), QStringLiteral("checkout")), 1);
    EXPECT_EQ(confirmations, QStringList{tr("CHECKOUT_SUCCESS_TITLE")});
    EXPECT_EQ(analyticsEvents(QStringLiteral("OrderComplete")), completed + 1);
    EXPECT_EQ(KTPurchaseManager::cartSize(), 0);
    EXPECT_FALSE(KTPurchaseManager::paymentInfo()) << "the card is not kept for the next order";
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes.navigation()->topViewController() != delivery; }, 3000))
        << "without a checkout container the stack goes back to its first screen";

    // Nothing the app wrote holds the card number.
    QDirIterator files(KTAppPaths::dataRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(kGoodCard)) << file.fileName().toStdString();
    }
}
