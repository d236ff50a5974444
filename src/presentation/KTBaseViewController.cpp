#include "KTBaseViewController.h"

#include "KTMainNavController.h"
#include "utilities/KTGeneralUtilities.h"
#include "platform/KTIdiom.h"
#include "platform/KTKeyboard.h"
#include "platform/KTNotificationCenter.h"

#include <QQuickWindow>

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
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

KTMainNavController *KTBaseViewController::navigationController() const
{
    return qobject_cast<KTMainNavController *>(parentItem());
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
    loaded = true;
    viewDidLoad();
}

void KTBaseViewController::viewDidLoad()
{
    resizesForKeyboard = false;
}

void KTBaseViewController::viewWillAppear(bool)
{
    auto &center = KTNotificationCenter::defaultCenter();
    center.removeObserver(this, KTKeyboard::willShowNotification);
    center.removeObserver(this, KTKeyboard::willHideNotification);
    // Keyboard notifications are posted on the main thread, where screens live.
    center.addObserver(this, KTKeyboard::willShowNotification, nullptr,
                       [this](const KTNotification &notification) { _onKeyboardWillShow(notification); });
    center.addObserver(this, KTKeyboard::willHideNotification, nullptr,
                       [this](const KTNotification &notification) { _onKeyboardWillHide(notification); });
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
        if (child)
            screens.append(child);
    }
    return screens;
}

bool KTBaseViewController::isOnScreen() const
{
    return window() && isVisible();
}

void KTBaseViewController::containerAddChildViewController(KTBaseViewController *child, const KTView &parentView)
{
    if (!child || child == this)
        return;
    child->loadViewIfNeeded();
    if (child->parentScreen && child->parentScreen != this)
        child->parentScreen->containerRemoveChildViewController(child);
    if (!children.contains(child))
        children.append(child);
    child->willMoveToParentViewController(this);
    child->parentScreen = this;
    child->setParent(this);
    const bool appears = isOnScreen();
    if (appears)
        child->viewWillAppear(false);
    KTView(parentView).addSubview(child->view());
    if (appears)
        child->viewDidAppear(false);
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
    const bool disappears = child->isOnScreen();
    if (disappears)
        child->viewWillDisappear(false);
    child->view().removeFromSuperview();
    if (disappears)
        child->viewDidDisappear(false);
    children.removeAll(child);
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
    target.setHeight(target.height() - KTGeneralUtilities::keyboardHeight(&notification, &screenView));
    KTViewAnimation(kKeyboardAnimationSeconds).frame(view(), target).start();
}

void KTBaseViewController::_onKeyboardWillHide(const KTNotification &)
{
    if (!resizesForKeyboard || frameWhenShown == QRectF())
        return;
    KTViewAnimation(kKeyboardAnimationSeconds).frame(view(), frameWhenShown).start();
}
