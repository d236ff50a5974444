/*
 * Runs a screen through its life: loading, appearance, child screens, segues, rotation answers and
 * keyboard resizing. loadViewIfNeeded performs the embed segues and then calls viewDidLoad.
 * beginAppearanceTransition and endAppearanceTransition move the `appearance` state, call the
 * matching view hooks and repeat the call on the child screens. Segues of either origin, declared
 * or embedded, end in runSegue, which builds the destination and shows it. Keyboard notifications
 * are observed between viewWillAppear and viewWillDisappear, with `frameWhenShown` as the frame to
 * shrink from and return to.
 */
#include "KTBaseViewController.h"

#include "KTContainerView.h"
#include "KTMainNavController.h"
#include "KTSegue.h"
#include "KTStoryboard.h"
#include "KTStoryboardSegue.h"
#include "utilities/KTGeneralUtilities.h"
#include "platform/KTIdiom.h"
#include "platform/KTKeyboard.h"
#include "platform/KTLogging.h"
#include "platform/KTNotificationCenter.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

namespace {
bool isTablet()
{
    return KTDeviceIdiom::current() == KTIdiom::Tablet;
}
}

KTBaseViewController::KTBaseViewController(QQuickItem *parent)
    : QQuickItem(parent)
{
}

KTBaseViewController::~KTBaseViewController()
{
    // The keyboard blocks capture this screen, so no registration may outlive it, even if the
    // screen is destroyed without disappearing.
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

KTMainNavController *KTBaseViewController::navigationController() const
{
    // A screen on the stack is a direct child item of it; an embedded screen asks its container,
    // and so on upwards until a stack is found or there is no parent screen.
    if (auto *navigation = qobject_cast<KTMainNavController *>(parentItem()))
        return navigation;
    return parentScreen ? parentScreen->navigationController() : nullptr;
}

void KTBaseViewController::componentComplete()
{
    QQuickItem::componentComplete();
    loadViewIfNeeded();
}

void KTBaseViewController::loadViewIfNeeded()
{
    if (loaded)
        return;
    // Set before the segues and the hook run, so that a nested call made from them returns at once
    // instead of loading twice.
    loaded = true;
    performEmbedSegues();
    viewDidLoad();
}

// Moves Disappeared to Appearing, or Appeared to Disappearing, and may also reverse halfway: a
// screen popped while still Appearing goes straight to Disappearing and gets viewWillDisappear
// without ever having had viewDidAppear.
void KTBaseViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    const auto going = isAppearing ? Appearance::Appearing : Appearance::Disappearing;
    const auto there = isAppearing ? Appearance::Appeared : Appearance::Disappeared;
    // Recorded even when the call changes nothing, since it only says that somebody reports
    // appearance to this screen.
    told = true;
    if (appearance == going || appearance == there)
        return;
    appearance = going;
    appearanceAnimated = animated;
    if (isAppearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (auto *child : appearanceChildren())
        child->beginAppearanceTransition(isAppearing, animated);
}

void KTBaseViewController::endAppearanceTransition(bool isAppearing)
{
    // A transition that was turned round before it ended (a pop during a push) ends the other way.
    if (appearance != (isAppearing ? Appearance::Appearing : Appearance::Disappearing))
        return;
    appearance = isAppearing ? Appearance::Appeared : Appearance::Disappeared;
    // The end call has no animated argument, so the hooks get the value remembered from the begin
    // call.
    if (isAppearing)
        viewDidAppear(appearanceAnimated);
    else
        viewDidDisappear(appearanceAnimated);
    for (auto *child : appearanceChildren())
        child->endAppearanceTransition(isAppearing);
}

QList<KTBaseViewController *> KTBaseViewController::appearanceChildren()
{
    return childViewControllers();
}

bool KTBaseViewController::performSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    for (auto *declared : findChildren<KTSegue *>()) {
        // findChildren searches the whole subtree, including embedded screens, whose segues may
        // use the same identifier; only those owned by this screen count.
        if (declared->identifier() != identifier || KTSegue::owningScreen(declared) != this)
            continue;
        if (declared->kind() == KTSegue::Embed) {
            qCWarning(lcScreens).noquote() << "segue" << identifier << "embeds: it runs only when" << objectName() << "loads";
            return false;
        }
        KTStoryboardSegue segue(identifier, declared->kind(), this, nullptr);
        auto *item = qobject_cast<QQuickItem *>(sender);
        // A sender that is not an item, or no sender, leaves the screen itself as the anchor.
        segue.setAnchor(item ? item : this);
        return runSegue(segue, declared->destination(), sender);
    }
    qCWarning(lcScreens).noquote() << objectName() << "has no segue" << identifier;
    return false;
}

bool KTBaseViewController::triggerSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    return shouldPerformSegueWithIdentifier(identifier, sender) && performSegueWithIdentifier(identifier, sender);
}

bool KTBaseViewController::shouldPerformSegueWithIdentifier(const QString &, QObject *)
{
    return true;
}

void KTBaseViewController::prepareForSegue(KTStoryboardSegue &, QObject *)
{
}

void KTBaseViewController::performEmbedSegues()
{
    for (auto *container : findChildren<KTContainerView *>()) {
        if (container->segue().isEmpty() || KTSegue::owningScreen(container) != this)
            continue;
        // A refused embed is kept, not dropped, so that performHeldBackEmbeds can run it later.
        if (shouldPerformSegueWithIdentifier(container->segue(), container))
            performEmbedSegue(container);
        else
            heldBackEmbeds.append(container);
    }
}

void KTBaseViewController::performHeldBackEmbeds()
{
    // The list is emptied before anything runs, so a nested or later call does not embed the same
    // containers again. Containers destroyed in the meantime have become null and are skipped.
    const QList<QPointer<KTContainerView>> containers = std::exchange(heldBackEmbeds, {});
    for (const QPointer<KTContainerView> &container : containers) {
        if (container)
            performEmbedSegue(container);
    }
}

bool KTBaseViewController::performEmbedSegue(KTContainerView *container)
{
    KTStoryboardSegue segue(container->segue(), KTSegue::Embed, this, nullptr);
    segue.setContainer(container);
    return runSegue(segue, container->destination(), container);
}

// Works in a fixed order: build the screen, ask whether the segue can run, let prepareForSegue set
// the screen up, then perform. Asking first spares prepareForSegue, and whatever it changes, for a
// segue that cannot run. When it fails after building, it deletes the destination, so the caller
// has nothing to release.
bool KTBaseViewController::runSegue(KTStoryboardSegue &segue, const QString &destination, QObject *sender)
{
    auto *engine = qmlEngine(this);
    auto *screen = engine ? KTStoryboard::instantiate(*engine, destination) : nullptr;
    if (!screen)
        return false;
    segue.setDestination(screen);
    // A null string means the segue can run; an empty but non-null one would still count as a
    // refusal.
    if (const QString why = segue.refusal(); !why.isNull()) {
        qCWarning(lcScreens).noquote() << "segue" << segue.identifier() << "of" << objectName() << "cannot run:" << why;
        delete screen;
        return false;
    }
    prepareForSegue(segue, sender);
    if (segue.perform())
        return true;
    delete segue.destinationViewController();
    return false;
}

void KTBaseViewController::viewDidLoad()
{
    // Loading resets this, so a value set earlier is lost; a subclass that wants resizing turns it
    // on after calling this method.
    resizesForKeyboard = false;
}

void KTBaseViewController::viewWillAppear(bool)
{
    auto &center = KTNotificationCenter::defaultCenter();
    // Removing first keeps one registration per notification when the screen appears again without
    // having disappeared, which would otherwise handle each keyboard change twice.
    center.removeObserver(this, KTKeyboard::willShowNotification);
    center.removeObserver(this, KTKeyboard::willHideNotification);
    // Keyboard notifications are posted on the main thread, where screens live.
    center.addObserver(this, KTKeyboard::willShowNotification, nullptr,
                       [this](const KTNotification &notification) { _onKeyboardWillShow(notification); });
    center.addObserver(this, KTKeyboard::willHideNotification, nullptr,
                       [this](const KTNotification &notification) { _onKeyboardWillHide(notification); });
    // An override of viewWillAppear must call this version, or neither the observers nor the frame
    // that both keyboard handlers use is set here.
    frameWhenShown = view().frame();
}

void KTBaseViewController::viewDidAppear(bool)
{
}

void KTBaseViewController::viewWillDisappear(bool)
{
    auto &center = KTNotificationCenter::defaultCenter();
    center.removeObserver(this, KTKeyboard::willShowNotification);
    center.removeObserver(this, KTKeyboard::willHideNotification);
}

void KTBaseViewController::viewDidDisappear(bool)
{
}

void KTBaseViewController::viewWillLayoutSubviews()
{
}

void KTBaseViewController::viewDidLayoutSubviews()
{
}

void KTBaseViewController::willRotateToInterfaceOrientation(KTInterfaceOrientation, double)
{
}

void KTBaseViewController::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no new layout. polish() defers the work to updatePolish before the next
    // frame, so several resizes in a row cost one layout.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void KTBaseViewController::updatePolish()
{
    viewWillLayoutSubviews();
    viewDidLayoutSubviews();
}

bool KTBaseViewController::shouldAutorotate() const
{
    return true;
}

bool KTBaseViewController::shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation orientation) const
{
    return supportedInterfaceOrientations().testFlag(orientation);
}

KTInterfaceOrientationMask KTBaseViewController::supportedInterfaceOrientations() const
{
    if (isTablet())
        return KTInterfaceOrientation::LandscapeLeft | KTInterfaceOrientation::LandscapeRight;
    return KTInterfaceOrientation::Portrait;
}

KTInterfaceOrientation KTBaseViewController::preferredInterfaceOrientationForPresentation() const
{
    return isTablet() ? KTInterfaceOrientation::LandscapeLeft : KTInterfaceOrientation::Portrait;
}

bool KTBaseViewController::prefersStatusBarHidden() const
{
    return !isTablet();
}

QList<KTBaseViewController *> KTBaseViewController::childViewControllers() const
{
    QList<KTBaseViewController *> screens;
    for (const auto &child : children) {
        // A child deleted elsewhere leaves a null pointer in the list.
        if (child)
            screens.append(child);
    }
    return screens;
}

bool KTBaseViewController::isOnScreen() const
{
    // isVisible is the effective visibility, so a hidden ancestor also makes this false.
    return window() && isVisible();
}

void KTBaseViewController::containerAddChildViewController(KTBaseViewController *child, const KTView &parentView)
{
    if (!child || child == this)
        return;
    // The child is loaded before it is told of its parent or its appearance, so its hooks can rely
    // on viewDidLoad having run.
    child->loadViewIfNeeded();
    // Leaving the old container first gives the child its disappearance calls there and keeps it
    // out of two child lists.
    if (child->parentScreen && child->parentScreen != this)
        child->parentScreen->containerRemoveChildViewController(child);
    if (!children.contains(child))
        children.append(child);
    child->willMoveToParentViewController(this);
    child->parentScreen = this;
    child->setParent(this);
    const bool appears = isOnScreen();
    // The child hears of its appearance only if this screen is showing; otherwise it is told
    // later, when this screen's own transition is passed on. The subview is added between the two
    // calls, so viewWillAppear runs before it is in place and viewDidAppear after.
    if (appears)
        child->beginAppearanceTransition(true, false);
    KTView(parentView).addSubview(child->view());
    if (appears)
        child->endAppearanceTransition(true);
    child->didMoveToParentViewController(this);
}

void KTBaseViewController::containerAddChildViewController(KTBaseViewController *child)
{
    containerAddChildViewController(child, view());
}

void KTBaseViewController::containerRemoveChildViewController(KTBaseViewController *child)
{
    if (!child || child->parentScreen != this)
        return;
    child->willMoveToParentViewController(nullptr);
    // Must be asked before the view is taken out, because a view without a window no longer counts
    // as on screen.
    const bool disappears = child->isOnScreen();
    if (disappears)
        child->beginAppearanceTransition(false, false);
    child->view().removeFromSuperview();
    if (disappears)
        child->endAppearanceTransition(false);
    children.removeAll(child);
    // From here navigationController no longer looks through this screen. Nothing in this method
    // deletes the child.
    child->parentScreen = nullptr;
    child->didMoveToParentViewController(nullptr);
}

void KTBaseViewController::willMoveToParentViewController(KTBaseViewController *)
{
}

void KTBaseViewController::didMoveToParentViewController(KTBaseViewController *)
{
}

void KTBaseViewController::_onKeyboardWillShow(const KTNotification &notification)
{
    if (!resizesForKeyboard)
        return;
    const KTView screenView = view();
    QRectF target = frameWhenShown;
    // Computed from the remembered frame, not the current one, so a second notification does not
    // shrink the view twice: a height of 800 with a keyboard of 300 gives 500 each time.
    target.setHeight(target.height() - KTGeneralUtilities::keyboardHeight(&notification, &screenView));
    KTViewAnimation(kKeyboardAnimationSeconds).frame(view(), target).start();
}

void KTBaseViewController::_onKeyboardWillHide(const KTNotification &)
{
    // A default rectangle means no frame has been remembered, and animating to it would collapse
    // the view.
    if (!resizesForKeyboard || frameWhenShown == QRectF())
        return;
    KTViewAnimation(kKeyboardAnimationSeconds).frame(view(), frameWhenShown).start();
}
