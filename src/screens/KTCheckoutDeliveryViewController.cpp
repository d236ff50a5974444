/*
 * Offers delivery slots as table rows, remembers the chosen window and date, and submits the
 * order. Rows are not stored: slotForRow works each one out from the window list and the current
 * time, both for drawing and as a fallback when a row is selected. A selection must exist before
 * checkout sends anything, and the answer comes back through finish, which either shows an error
 * and stays or empties the cart and leaves the checkout.
 */
#include "KTCheckoutDeliveryViewController.h"

#include "KTCheckoutBillingViewController.h"
#include "KTCheckoutViewController.h"
#include "KTDeliveryCell.h"
#include "account/KTDeliveryWindow.h"
#include "account/KTSession.h"
#include "account/KTUser.h"
#include "core/KTDataManager.h"
#include "network/KTApiError.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTAnalytics.h"
#include "platform/KTClock.h"
#include "platform/KTLocalized.h"
#include "presentation/KTActivityOverlay.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"

namespace {
QString text(const char *key)
{
    return KTLocalized::string(key);
}
}

KTCheckoutDeliveryViewController::KTCheckoutDeliveryViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

KTCheckoutDeliveryViewController::~KTCheckoutDeliveryViewController()
{
    // The table was given this object as data source and delegate, so the tie is undone while the
    // object is still whole.
    setTableView(nullptr);
}

void KTCheckoutDeliveryViewController::setTableView(KTTableView *tableView)
{
    if (KTTableView::serve(table, tableView, this, this))
        emit tableViewChanged();
}

QVariantMap KTCheckoutDeliveryViewController::texts() const
{
    return {
        {QStringLiteral("done"), text(QT_TRANSLATE_NOOP("Savorlane", "Place Order"))},
        {QStringLiteral("noWindows"), text(QT_TRANSLATE_NOOP("Savorlane", "DELIVERY_NO_WINDOWS"))},
    };
}

void KTCheckoutDeliveryViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // The list is taken once per load, so windows that reach the user later do not show here until
    // the view loads again.
    windows = KTDataManager::session()->user()->deliveryWindows;
    emit windowsChanged();
    KTAnalytics::shared().tagEvent(QStringLiteral("OrderDelivery"));
    // A table attached before this point asked for its rows while the list was still empty.
    if (table)
        table->reloadData();
}

int KTCheckoutDeliveryViewController::_translateIndex(int row) const
{
    const int count = int(windows.size());
    // The 0 for an empty list is no valid index, so callers test for an empty list before they use
    // the result.
    if (row < 0 || count == 0)
        return 0;
    // With three windows, rows 0 to 2 map to themselves and row 3 wraps round to window 0.
    return row < count ? row : row % count;
}

KTCheckoutDeliveryViewController::Slot KTCheckoutDeliveryViewController::slotForRow(int row, const QDateTime &now) const
{
    Slot slot;
    if (windows.isEmpty())
        return slot;
    const QTime utc = now.toUTC().time();
    // The cut-off is compared as hours in UTC with a fraction: 15:30 gives 15.5. Seconds are
    // dropped and the test below is strict, so a cut-off of 15.5 still holds during the whole
    // minute of 15:30.
    const float timeOfDay = float(double(utc.hour()) + double(utc.minute()) / 60.0);
    slot.window = windows.at(_translateIndex(row));
    const bool past = timeOfDay > slot.window->utc_cutoff();
    // Take two windows, so that rows 2 and 3 repeat windows 0 and 1. Before the cut-offs, rows 0
    // and 1 are today and rows 2 and 3 the same windows tomorrow. Once window 0 is past, row 0
    // itself moves to tomorrow, and row 2 is hidden because it would show that same slot twice.
    slot.today = row < windows.size() && !past;
    slot.hidden = past && row >= windows.size();
    slot.day = slot.today ? now : now.addSecs(kSecondsPerDay);
    return slot;
}

// Without windows there is nothing to deliver in: no rows rather than four empty ones.
int KTCheckoutDeliveryViewController::numberOfRowsInSection(KTTableView *, int)
{
    return windows.isEmpty() ? 0 : kRowCount;
}

void KTCheckoutDeliveryViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *row = qobject_cast<KTDeliveryCell *>(cell);
    if (!row)
        return;
    const Slot slot = slotForRow(indexPath.row, KTClock::now());
    row->setRowHidden(slot.hidden);
    row->setDeliveryWindow(slot.window);
    row->setDay(slot.day);
}

void KTCheckoutDeliveryViewController::didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath)
{
    if (windows.isEmpty())
        return;
    const auto window = windows.at(_translateIndex(indexPath.row));
    const auto *cell = qobject_cast<KTDeliveryCell *>(tableView ? tableView->cellForRowAtIndexPath(indexPath) : nullptr);
    chosenWindow = window;
    // The day the cell shows wins over a fresh calculation: if the cut-off passes between drawing
    // and tapping, the order still carries the date the user saw. The calculation serves only when
    // there is no cell or it has no day.
    chosenDate = cell && cell->day() ? *cell->day() : slotForRow(indexPath.row, KTClock::now()).day;
    const QString shown = window->notes().value_or(QString());
    if (shown != notes) {
        notes = shown;
        emit deliveryNotesChanged();
    }
}

void KTCheckoutDeliveryViewController::_onDonePress()
{
    checkout();
}

// One order per press: a second Done before the answer is ignored.
void KTCheckoutDeliveryViewController::checkout()
{
    if (submitting)
        return;
    if (!chosenWindow || !chosenDate) {
        KTAlertView::show(this, text(QT_TRANSLATE_NOOP("Savorlane", "Delivery Error")),
                          text(QT_TRANSLATE_NOOP("Savorlane", "You must select a delivery time before continuing.")),
                          text(QT_TRANSLATE_NOOP("Savorlane", "OK")));
        return;
    }
    // Flag and overlay are set before the request goes out, so finish finds both to clear however
    // soon the answer comes.
    submitting = true;
    overlay = KTActivityOverlay::show(this, text(QT_TRANSLATE_NOOP("Savorlane", "Processing Order")),
                                      KTActivityOverlay::Background::Clear);
    KTPurchaseManager::checkoutAndDeliverOn(*chosenDate, *chosenWindow,
                                            [self = QPointer(this)](bool success, const std::shared_ptr<KTApiError> &error) {
        // The purchase manager has dropped the card of a placed order already.
        if (self)
            self->finish(success, error);
    });
}

const char *KTCheckoutDeliveryViewController::failureMessageKey(const std::shared_ptr<KTApiError> &error)
{
    // A missing error, a missing type and an unknown type all end at the general message. The
    // result is a key, which the caller still has to translate.
    const QString type = error ? error->type.value_or(QString()) : QString();
    if (type == QLatin1String("DiscountError"))
        return QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_ERROR_DISCOUNT");
    if (type == QLatin1String("DeliveryWindowError"))
        return QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_ERROR_DELIVERY");
    if (type == QLatin1String("CreditCardError"))
        return QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_ERROR_CC");
    if (type == QLatin1String("PaymentProcessingError"))
        return QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_ERROR_PAYMENT");
    return QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_ERROR_MESSAGE");
}

void KTCheckoutDeliveryViewController::finish(bool success, const std::shared_ptr<KTApiError> &error)
{
    // The state is reset for success and failure alike. After a failure the chosen window and date
    // are kept, so the user can press Done again without selecting anew.
    submitting = false;
    if (overlay)
        overlay->remove(true);
    overlay = nullptr;
    if (!success) {
        KTAnalytics::shared().tagEvent(QStringLiteral("OrderError"));
        KTAlertView::show(this, text(QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_ERROR_TITLE")), text(failureMessageKey(error)),
                          text(QT_TRANSLATE_NOOP("Savorlane", "OK")));
        return;
    }
    KTPurchaseManager::emptyCart();
    leaveCheckout();
    KTAnalytics::shared().tagEvent(QStringLiteral("OrderComplete"));
}

void KTCheckoutDeliveryViewController::leaveCheckout()
{
    KTMainNavController *navigation = navigationController();
    if (!navigation)
        return;
    // The card fields are emptied before the navigation changes, while the billing screen is still
    // on the stack and can be found.
    for (KTBaseViewController *screen : navigation->viewControllers()) {
        if (auto *billing = qobject_cast<KTCheckoutBillingViewController *>(screen))
            billing->clearCardFields();
    }
    // Inside the checkout container, the container ends the flow itself; without one, the stack
    // goes back to its root.
    if (auto *container = qobject_cast<KTCheckoutViewController *>(navigation->delegate()))
        container->done();
    else
        navigation->popToRootViewController(true);
}
