#include "KTMainNavController.h"

#include "KTBaseViewController.h"
#include "KTStoryboard.h"

#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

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

QList<KTBaseViewController *> KTMainNavController::builtScreens() const
{
    QList<KTBaseViewController *> screens;
    for (const auto &screen : stack) {
        if (screen)
            screens.append(screen);
    }
    return screens;
}

QList<KTBaseViewController *> KTMainNavController::viewControllers() const
{
    ensureInitialScreen();
    return builtScreens();
}

KTBaseViewController *KTMainNavController::topViewController() const
{
    const auto screens = viewControllers();
    return screens.isEmpty() ? nullptr : screens.last();
}

void KTMainNavController::componentComplete()
{
    QQuickItem::componentComplete();
    if (firstScreen.isEmpty())
        return;
    pendingInitial = firstScreen;
    polish();
}

void KTMainNavController::updatePolish()
{
    QQuickItem::updatePolish();
    if (!initialAfterFrame)
        buildInitialScreen();
}

void KTMainNavController::buildInitialScreen()
{
    if (pendingInitial.isEmpty())
        return;
    const QString identifier = std::exchange(pendingInitial, QString());
    const bool covered = !builtScreens().isEmpty();
    if (!covered) {
        pushScreen(identifier, false);
        return;
    }
    auto *engine = qmlEngine(this);
    auto *screen = engine ? KTStoryboard::instantiate(*engine, identifier) : nullptr;
    if (!screen)
        return;
    // It was never shown: it only goes under the screens pushed over it, as if covered by them.
    screen->loadViewIfNeeded();
    screen->setParent(this);
    screen->setParentItem(this);
    screen->setSize(size());
    screen->setVisible(false);
    screen->stackBefore(builtScreens().constFirst());
    stack.prepend(screen);
    emit stackChanged();
}

void KTMainNavController::ensureInitialScreen() const
{
    // Whoever looks at the stack sees it whole.
    if (!pendingInitial.isEmpty())
        const_cast<KTMainNavController *>(this)->buildInitialScreen();
}

void KTMainNavController::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    for (auto *screen : builtScreens())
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
    // An initial screen not yet built has not been on screen: it waits for the first frame
    // with the pushed screen on it, rather than being built only to be covered at once.
    if (!pendingInitial.isEmpty() && !initialAfterFrame) {
        if (auto *shown = window()) {
            initialAfterFrame = true;
            connect(shown, &QQuickWindow::frameSwapped, this, &KTMainNavController::buildInitialScreen,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        } else {
            buildInitialScreen();
        }
    }
    const auto screens = builtScreens();
    QPointer<KTBaseViewController> covered = screens.isEmpty() ? nullptr : screens.last();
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
    ensureInitialScreen();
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
