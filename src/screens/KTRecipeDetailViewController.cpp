// The detail screen's recipe: filling the screen, the class controls, the back button handed
// over by the main screen, and the order area's segues.
#include "KTRecipeDetailViewController.h"

#include "KTMainViewController.h"
#include "KTCheckoutPantryViewController.h"
#include "KTRecipeOrderViewController.h"
#include "KTVideoFrames.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTNotificationObserver.h"
#include "presentation/KTStoryboardSegue.h"
#include "app/KTAppDelegate.h"
#include "ordering/KTPurchaseManager.h"
#include "core/KTDataManager.h"
#include "server/KTServerDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTAnalytics.h"
#include "platform/KTDispatch.h"
#include "platform/KTIdiom.h"

namespace {
const QString kOrderSegue = QStringLiteral("SegueToOrder");
const QString kPantrySegue = QStringLiteral("SegueToCheckoutPantry");
}

KTRecipeDetailViewController::KTRecipeDetailViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
    , tablet(KTDeviceIdiom::current() == KTIdiom::Tablet)
{
    // The block reads _recipe when the notice arrives, not when the observer is made.
    // showPicture() points the observer at a recipe; setRecipe() and _onImageDownload() stop it.
    imageObserver = new KTNotificationObserver(this, QStringLiteral("onRecipeImageDownload"), [this](const KTNotification &) {
        _onImageDownload(_recipe);
    });
}

KTRecipeDetailViewController::~KTRecipeDetailViewController()
{
    _cleanupPlayer();
    // The table is held weakly and may outlive this screen, so its links back are cleared here.
    if (_scroll_view) {
        _scroll_view->setDataSource(nullptr);
        _scroll_view->setDelegate(nullptr);
    }
}

// A promotion's picture sits lower: its top is at 100 instead of 0 on a phone, and at 163 instead
// of 41 on a tablet.
QRectF KTRecipeDetailViewController::restingFrame(bool tablet, bool promo)
{
    if (tablet)
        return promo ? QRectF(87, 163, 850, 480) : QRectF(87, 41, 850, 478);
    return promo ? QRectF(0, 100, 320, 368) : QRectF(0, 0, 320, 329);
}

QRectF KTRecipeDetailViewController::restingFrame() const
{
    return restingFrame(tablet, isPromo());
}

void KTRecipeDetailViewController::setScrollView(KTTableView *table)
{
    if (table == _scroll_view)
        return;
    if (_scroll_view) {
        _scroll_view->setDataSource(nullptr);
        _scroll_view->setDelegate(nullptr);
    }
    _scroll_view = table;
    if (table) {
        table->setDataSource(this);
        table->setDelegate(this);
    }
    emit outletsChanged();
}

QString KTRecipeDetailViewController::recipeTitle() const
{
    return _recipe ? _recipe->name().value_or(QString()) : QString();
}

bool KTRecipeDetailViewController::isPromo() const
{
    return _recipe && _recipe->isPromo();
}

bool KTRecipeDetailViewController::isPurchasable() const
{
    return _recipe && _recipe->isPurchasable();
}

bool KTRecipeDetailViewController::isShareHidden() const
{
    return !tablet && isPromo();
}

void KTRecipeDetailViewController::setBackBtn(QQuickItem *button)
{
    if (button == _backBtn)
        return;
    // Without this, a button handed back earlier would still close the detail. On the first call
    // the connection is empty and nothing happens.
    disconnect(backConnection);
    _backBtn = button;
    // The button is known only as a QQuickItem, so its signal is looked up by name at run time. An
    // item without clicked() is kept but not connected.
    if (button && button->metaObject()->indexOfSignal("clicked()") >= 0)
        backConnection = connect(button, SIGNAL(clicked()), this, SLOT(_onBackPress()));
}

void KTRecipeDetailViewController::setDelegate(KTMainViewController *mainScreen)
{
    _delegate = mainScreen;
}

void KTRecipeDetailViewController::_onBackPress()
{
    if (_delegate)
        _delegate->showDetailView(false);
}

// Setting the same recipe again changes nothing: movie, cart and scroll position stay. Otherwise
// the old movie goes first, _has_video is cleared before makeMovie() may set it again, and
// recipeChanged comes last, so the scene reads finished values.
void KTRecipeDetailViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    if (recipe == _recipe)
        return;
    // The old recipe's still is no longer wanted here, whenever it arrives.
    imageObserver->stop();
    _cleanupPlayer();
    _recipe = recipe;
    _has_video = false;
    if (recipe) {
        fillForRecipe();
    } else {
        if (_image_view) {
            // A thumbnail still loading would otherwise appear on the emptied screen.
            _image_view->cancelImageLoad();
            _image_view->setImage(QImage());
        }
        setClassAvailable(false);
    }
    if (_scroll_view)
        _scroll_view->setContentOffset(QPointF());
    updateResume();
    // The scene hides the title bar of a promotion by `promo`.
    emit recipeChanged();
}

void KTRecipeDetailViewController::fillForRecipe()
{
    // Emptied first, so that the cart holds only the recipe now open.
    KTPurchaseManager::emptyCart();
    KTPurchaseManager::addToCart(_recipe, 1);
    showPicture();
    // The order screen may not be embedded yet; prepareForSegue() then gives it the recipe.
    if (_order_vc)
        _order_vc->setRecipe(_recipe);
    makeMovie();
    // A class still waiting in the download queue counts as available too, so this does not mean
    // it can be played.
    setClassAvailable(_recipe->isDownloaded()
                      || KTServerDataManager::queueObjectForRecipe(_recipe, KTAssetKind::ClassPackage) != nullptr);
}

void KTRecipeDetailViewController::showPicture()
{
    if (!_image_view)
        return;
    // With the picture's file at hand it is shown at once; otherwise the thumbnail stands in until
    // the download notice comes.
    if (_recipe->imageFile()) {
        _image_view->cancelImageLoad();
        _image_view->setImage(_recipe->image());
        return;
    }
    // Observing starts before the download is asked for, so that even an immediate notice is
    // caught.
    imageObserver->observe(_recipe.get());
    _recipe->downloadImageAssets();
    // Blanked so the previous recipe's picture does not show while the thumbnail loads.
    _image_view->setImage(QImage());
    _image_view->setImageWithURL(_recipe->thumbnailUrl(), {});
}

void KTRecipeDetailViewController::_onImageDownload(const std::shared_ptr<KTRecipe> &recipe)
{
    imageObserver->stop();
    // The block runs later, when the screen or the recipe may be gone, so it holds both weakly.
    QPointer<KTRecipeDetailViewController> self(this);
    const std::weak_ptr<KTRecipe> arrived = recipe;
    KTDispatch::mainAsync([self, arrived] {
        // Only the recipe still shown gets its still; a recipe opened meanwhile keeps its own.
        const auto recipe = arrived.lock();
        if (!self || !recipe || recipe != self->_recipe || !self->_image_view)
            return;
        // A thumbnail arriving late would replace the full picture.
        self->_image_view->cancelImageLoad();
        self->_image_view->setImage(recipe->image());
    });
}

void KTRecipeDetailViewController::setClassAvailable(bool available)
{
    if (available == classAvailable)
        return;
    classAvailable = available;
    emit classAvailableChanged();
}

void KTRecipeDetailViewController::_onDownloadPress()
{
    KTAnalytics::shared().tagEvent(QStringLiteral("DownloadClass"));
    // Set before the check below, which shows its alert for an available class even when nothing
    // was queued yet. That check also starts the download, so its result is not needed here.
    setClassAvailable(true);
    _recipeIsDownloadComplete();
}

void KTRecipeDetailViewController::_onPlayPress()
{
    if (!_recipeIsDownloadComplete())
        return;
    // The hype movie must not play on beneath the class.
    _pause();
    if (_delegate)
        _delegate->showRecipeClass(_recipe);
}

// More than a question: when the class is not on the device, this also requests its download and
// may show an alert. It returns true only for a class already downloaded.
bool KTRecipeDetailViewController::_recipeIsDownloadComplete()
{
    if (!_recipe)
        return false;
    if (_recipe->isDownloaded())
        return true;
    // Looked up before downloadClass(), so it tells of an earlier request and not of the one made
    // below.
    const bool queued = KTServerDataManager::queueObjectForRecipe(_recipe, KTAssetKind::ClassPackage) != nullptr;
    if (queued || classAvailable) {
        KTAlertView::show(this, QStringLiteral("Class Downloading"),
                          QStringLiteral("Please tap the Queue tab to the right to see progress. Once complete, tap Play to "
                                         "watch the cooking class."),
                          QStringLiteral("OK"));
    }
    _recipe->downloadClass();
    return false;
}

void KTRecipeDetailViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    setAutoResizeOnKeyboard(true);
}

void KTRecipeDetailViewController::viewWillAppear(bool animated)
{
    _updateContentSize();
    // fillForRecipe() fills the cart only when the recipe changes, so a cart found empty on return
    // gets the shown recipe again. A cart with something in it is left alone.
    if (KTPurchaseManager::cartSize() == 0 && _recipe)
        KTPurchaseManager::addToCart(_recipe, 1);
    KTBaseViewController::viewWillAppear(animated);
}

void KTRecipeDetailViewController::viewWillDisappear(bool animated)
{
    _pause();
    KTBaseViewController::viewWillDisappear(animated);
}

void KTRecipeDetailViewController::viewDidLayoutSubviews()
{
    KTBaseViewController::viewDidLayoutSubviews();
    _updateContentSize();
}

void KTRecipeDetailViewController::_onOrderPress()
{
    // When nobody is signed in the answer is false and nothing opens yet; the login block performs
    // the segue later.
    if (shouldPerformSegueWithIdentifier(kPantrySegue, this))
        performSegueWithIdentifier(kPantrySegue, this);
}

void KTRecipeDetailViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTBaseViewController::prepareForSegue(segue, sender);
    if (segue.identifier() == kOrderSegue) {
        _order_vc = qobject_cast<KTRecipeOrderViewController *>(segue.destinationViewController());
        if (!_order_vc)
            return;
        // Covers a recipe set before the order screen was embedded; later ones come through
        // fillForRecipe().
        _order_vc->setRecipe(_recipe);
        connect(_order_vc.data(), &QQuickItem::implicitHeightChanged, this, [this] {
            emit orderHeightChanged();
            _updateContentSize();
        });
        // Sent once by hand, since the order screen may already have a height before the
        // connection above exists.
        emit orderHeightChanged();
        return;
    }
    if (segue.identifier() != kPantrySegue)
        return;
    if (auto *pantry = qobject_cast<KTCheckoutPantryViewController *>(segue.destinationViewController()))
        pantry->setRecipe(_recipe);
}

qreal KTRecipeDetailViewController::orderHeight() const
{
    return _order_vc ? _order_vc->implicitHeight() : 0;
}

bool KTRecipeDetailViewController::shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    if (identifier != kPantrySegue)
        return KTBaseViewController::shouldPerformSegueWithIdentifier(identifier, sender);
    // OrderStart is tagged only when the segue may go ahead. A signed-out press tags nothing, gets
    // false and opens the login; after success the block asks again, which tags the event once and
    // then performs the segue.
    if (KTDataManager::isLoggedIn()) {
        KTAnalytics::shared().tagEvent(QStringLiteral("OrderStart"));
        return true;
    }
    // The login can outlast this screen or the sender, so both are held weakly. A vanished screen
    // ends the matter, while a vanished sender is just passed on as null.
    QPointer<KTRecipeDetailViewController> self(this);
    QPointer<QObject> from(sender);
    KTAppDelegate::showLoginModal([self, from](bool success) {
        if (success && self && self->shouldPerformSegueWithIdentifier(kPantrySegue, from))
            self->performSegueWithIdentifier(kPantrySegue, from);
    });
    return false;
}
