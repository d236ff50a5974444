#include "KTMainNavController.h"

#include "KTBaseViewController.h"
#include "KTStoryboard.h"

#include <QPropertyAnimation>
#include <QQmlEngine>

KTMainNavController::KTMainNavController(QQuickItem *parent)
    : QQuickItem(parent)
{
    setClip(true);
}

void KTMainNavController::setInitialScreen(const QString &identifier)
{
    if (firstScreen == identifier)
        return;
    firstScreen = identifier;
    emit initialScreenChanged();
}

QString KTMainNavController::topScreenName() const
{
    const auto *top = topViewController();
    return top ? top->objectName() : QString();
}

QList<KTBaseViewController *> KTMainNavController::viewControllers() const
{
    QList<KTBaseViewController *> screens;
    for (const auto &screen : stack) {
        if (screen)
            screens.append(screen);
    }
    return screens;
}

KTBaseViewController *KTMainNavController::topViewController() const
{
    const auto screens = viewControllers();
    return screens.isEmpty() ? nullptr : screens.last();
}

void KTMainNavController::componentComplete()
{
    QQuickItem::componentComplete();
    if (!firstScreen.isEmpty())
        pushScreen(firstScreen, false);
}

void KTMainNavController::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    for (auto *screen : viewControllers())
        screen->setSize(newGeometry.size());
}

bool KTMainNavController::pushScreen(const QString &identifier, bool animated)
{
    auto *engine = qmlEngine(this);
    auto *screen = engine ? KTStoryboard::instantiate(*engine, identifier) : nullptr;
    if (!screen)
        return false;
    pushViewController(screen, animated);
    return true;
}

void KTMainNavController::pushViewController(KTBaseViewController *screen, bool animated)
{
    QPointer<KTBaseViewController> covered = topViewController();
    screen->loadViewIfNeeded();
    screen->setParent(this);
    screen->setParentItem(this);
    screen->setSize(size());
    stack.append(screen);
    emit stackChanged();

    if (covered)
        covered->viewWillDisappear(animated);
    screen->viewWillAppear(animated);
    const auto appeared = [screen = QPointer(screen), covered, animated] {
        if (covered) {
            covered->setVisible(false);
            covered->viewDidDisappear(animated);
        }
        if (screen)
            screen->viewDidAppear(animated);
    };
    if (!animated) {
        screen->setX(0);
        appeared();
        return;
    }
    slide(screen, width(), 0, appeared);
}

void KTMainNavController::popViewController(bool animated)
{
    if (stack.size() < 2)
        return;
    QPointer<KTBaseViewController> leaving = stack.takeLast();
    auto *revealed = topViewController();
    emit stackChanged();
    if (leaving)
        leaving->viewWillDisappear(animated);
    if (revealed) {
        revealed->setVisible(true);
        revealed->viewWillAppear(animated);
    }
    const auto gone = [leaving, revealed = QPointer(revealed), animated] {
        if (leaving) {
            leaving->viewDidDisappear(animated);
            leaving->deleteLater();
        }
        if (revealed)
            revealed->viewDidAppear(animated);
    };
    if (!animated || !leaving) {
        gone();
        return;
    }
    slide(leaving, 0, width(), gone);
}

void KTMainNavController::dismissViewController(KTBaseViewController *screen, bool animated)
{
    if (screen && screen == topViewController())
        popViewController(animated);
}

void KTMainNavController::slide(KTBaseViewController *screen, qreal from, qreal to, std::function<void()> finished)
{
    auto *animation = new QPropertyAnimation(screen, "x", screen);
    animation->setDuration(kPushDurationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QPropertyAnimation::finished, this, std::move(finished));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool KTMainNavController::shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation orientation) const
{
    const auto *top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation) : orientation == KTInterfaceOrientation::Portrait;
}

bool KTMainNavController::shouldAutorotate() const
{
    const auto *top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

KTInterfaceOrientation KTMainNavController::preferredInterfaceOrientationForPresentation() const
{
    const auto *top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation() : KTInterfaceOrientation::Portrait;
}

KTInterfaceOrientationMask KTMainNavController::supportedInterfaceOrientations() const
{
    const auto *top = topViewController();
    return top ? top->supportedInterfaceOrientations() : KTInterfaceOrientationMask(KTInterfaceOrientation::Portrait);
}

bool KTMainNavController::prefersStatusBarHidden() const
{
    const auto *top = topViewController();
    return top && top->prefersStatusBarHidden();
}

KTInterfaceOrientation KTMainNavController::interfaceOrientation() const
{
    if (width() <= 0 || height() <= 0)
        return KTInterfaceOrientation::Unknown;
    return width() > height() ? KTInterfaceOrientation::LandscapeLeft : KTInterfaceOrientation::Portrait;
}

void KTMainNavController::pushMainViewController(bool animated)
{
    pushScreen(QStringLiteral("KTMainViewController"), animated);
}

KTMainScreen *KTMainNavController::mainViewController() const
{
    for (auto *screen : viewControllers()) {
        if (auto *main = dynamic_cast<KTMainScreen *>(screen))
            return main;
    }
    return nullptr;
}
