/*
 * Keeps an ordered list of screens, the bottom one first, and moves between them with appearance
 * calls and a horizontal slide. Pushes end in `place` and effective pops in `popTo`; both change
 * the list and emit `stackChanged` before any appearance call begins, and the slide's end closes
 * the calls that were begun. The first screen exists only as a name in `pendingInitial` until
 * layout, the stack's own appearance, a drawn frame or a read of the stack builds it. Reads
 * through `viewControllers` or `topViewController` can therefore change the stack, while
 * `builtScreens` never does.
 */
#include "KTMainNavController.h"

#include "KTNavigationControllerDelegate.h"
#include "KTStoryboard.h"

#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

KTMainNavController::KTMainNavController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
    // A sliding screen starts or ends at x = width(), outside the stack; clipping keeps it from
    // being drawn over whatever lies beside an embedded stack.
    setClip(true);
}

// Only records the name. `componentComplete` copies it to `pendingInitial` once, so a later change
// leaves the screens already on the stack alone.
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

// Entries are weak, so a screen destroyed elsewhere leaves a null that is skipped here. Positions
// in this list match those in `stack` only once the nulls are removed, which `popTo` does before
// it uses an index.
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
    KTBaseViewController::componentComplete();
    if (firstScreen.isEmpty())
        return;
    pendingInitial = firstScreen;
    // Asks for a polish pass, so the build happens in `updatePolish`; a push arriving before then
    // can still defer it.
    polish();
}

void KTMainNavController::updatePolish()
{
    KTBaseViewController::updatePolish();
    if (!initialAfterFrame)
        buildInitialScreen(true);
}

void KTMainNavController::buildInitialScreen(bool tell)
{
    if (pendingInitial.isEmpty())
        return;
    // The name is cleared before anything is built: `place` emits `stackChanged`, and a listener
    // that reads the stack comes back here and must find nothing pending. A scene that fails to
    // load is therefore not tried again.
    const QString identifier = std::exchange(pendingInitial, QString());
    auto *engine = qmlEngine(this);
    auto *screen = engine ? KTStoryboard::instantiate(*engine, identifier) : nullptr;
    if (!screen)
        return;
    const auto covering = builtScreens();
    if (covering.isEmpty()) {
        place(screen, false, tell);
        return;
    }
    // It was never shown: it only goes under the screens pushed over it, as if covered by them.
    screen->loadViewIfNeeded();
    screen->setParent(this);
    screen->setParentItem(this);
    screen->setSize(size());
    screen->setVisible(false);
    // Stacking order applies between siblings, so the parent item has to be set before this call.
    screen->stackBefore(covering.constFirst());
    // Index 0 stays the bottom of the stack, so a pop to the root lands on this screen even though
    // it was built after the ones above it.
    stack.prepend(screen);
    emit stackChanged();
}

void KTMainNavController::ensureInitialScreen() const
{
    // Whoever looks at the stack sees it whole.
    if (!pendingInitial.isEmpty())
        const_cast<KTMainNavController *>(this)->buildInitialScreen(true);
}

void KTMainNavController::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    KTBaseViewController::geometryChange(newGeometry, oldGeometry);
    // Covered screens are resized too, so one revealed by a pop already has the current size.
    for (auto *screen : builtScreens())
        screen->setSize(newGeometry.size());
}

bool KTMainNavController::tellsScreens() const
{
    if (!window())
        return false;
    // An embedded stack never told of its appearance is in a scene shown on its own: nothing
    // else will tell its screens.
    const bool embedded = parentViewController() || qobject_cast<KTMainNavController *>(parentItem());
    // Of the embedded cases, only a stack that was told of its appearance and is now off screen
    // answers false; its changes are then made without appearance calls or a slide.
    return !embedded || !wasToldOfAppearance() || isAppearingOrAppeared();
}

void KTMainNavController::viewWillAppear(bool animated)
{
    KTBaseViewController::viewWillAppear(animated);
    // The first screen comes with the stack's own appearance, which tells it.
    buildInitialScreen(false);
    if (auto *top = topViewController())
        willShow(top, animated);
}

QList<KTBaseViewController *> KTMainNavController::appearanceChildren()
{
    // Must come before `topViewController`, which would build a waiting screen with `tell` on and
    // start its appearance a second time beside the one the stack passes on.
    buildInitialScreen(false);
    auto *top = topViewController();
    return top ? QList<KTBaseViewController *>{top} : QList<KTBaseViewController *>();
}

void KTMainNavController::willShow(KTBaseViewController *screen, bool animated)
{
    if (auto *listener = dynamic_cast<KTNavigationControllerDelegate *>(delegateObject.data()))
        listener->willShowViewController(this, screen, animated);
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
    if (!screen)
        return;
    // An initial screen not yet built has not been on screen: it waits for the first frame
    // with the pushed screen on it, rather than being built only to be covered at once.
    if (!pendingInitial.isEmpty() && !initialAfterFrame) {
        if (auto *shown = window()) {
            initialAfterFrame = true;
            // Queued because frames can be swapped on the render thread, while screens must be
            // built on this object's own. If something has read the stack by then, nothing is
            // pending and the call does nothing.
            connect(shown, &QQuickWindow::frameSwapped, this, [this] { buildInitialScreen(true); },
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        } else {
            // Without a window there is no frame to wait for, so the first screen is built now and
            // `place` then covers it as usual.
            buildInitialScreen(true);
        }
    }
    place(screen, animated, true);
}

void KTMainNavController::place(KTBaseViewController *screen, bool animated, bool tell)
{
    const auto screens = builtScreens();
    // Read before the new screen is appended; afterwards the last entry would be the new screen
    // itself.
    QPointer<KTBaseViewController> covered = screens.isEmpty() ? nullptr : screens.last();
    screen->loadViewIfNeeded();
    screen->setParent(this);
    screen->setParentItem(this);
    screen->setSize(size());
    screen->setVisible(true);
    stack.append(screen);
    emit stackChanged();
    if (tell)
        willShow(screen, animated);

    if (!tell || !tellsScreens()) {
        screen->setX(0);
        if (covered)
            covered->setVisible(false);
        return;
    }
    if (covered)
        covered->beginAppearanceTransition(false, animated);
    screen->beginAppearanceTransition(true, animated);
    // Runs when the slide ends, or at once without animation. Either screen may have been
    // destroyed meanwhile, hence the weak pointers.
    const auto appeared = [this, screen = QPointer(screen), covered] {
        if (covered) {
            // A pop during the slide may have brought it back on top.
            if (covered != topViewController())
                covered->setVisible(false);
            covered->endAppearanceTransition(false);
        }
        if (screen)
            screen->endAppearanceTransition(true);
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
    // With three screens this is index 1, the one beneath the top; with a single screen it is -1,
    // which `popTo` ignores, so the last screen is never popped.
    popTo(builtScreens().size() - 2, animated);
}

void KTMainNavController::popToRootViewController(bool animated)
{
    popTo(0, animated);
}

void KTMainNavController::popToViewController(KTBaseViewController *screen, bool animated)
{
    const qsizetype index = viewControllers().indexOf(screen);
    if (index >= 0)
        popTo(index, animated);
}

// Leaves the screen at `index` on top. With A, B, C, D and index 1, D is taken off and slides
// away, C is deleted unseen, and the list is cut to A, B. An index that is negative or already the
// top changes nothing.
void KTMainNavController::popTo(qsizetype index, bool animated)
{
    ensureInitialScreen();
    stack.removeIf([](const QPointer<KTBaseViewController> &screen) { return screen.isNull(); });
    if (index < 0 || index >= stack.size() - 1)
        return;
    // A push still sliding in ends first, so both screens hear its end before the pop.
    finishSlide(stack.last());
    QPointer<KTBaseViewController> leaving = stack.takeLast();
    // The screens between were covered all along: they go without hearing of it.
    for (const auto &covered : stack.mid(index + 1))
        covered->deleteLater();
    stack.resize(index + 1);
    QPointer<KTBaseViewController> revealed = stack.last();
    emit stackChanged();
    revealed->setVisible(true);
    willShow(revealed, animated);

    // Read once and captured, so every begun transition gets its end even if the stack goes off
    // screen during the slide.
    const bool tell = tellsScreens();
    if (tell) {
        leaving->beginAppearanceTransition(false, animated);
        revealed->beginAppearanceTransition(true, animated);
    }
    const auto gone = [leaving, revealed, tell] {
        if (leaving) {
            if (tell)
                leaving->endAppearanceTransition(false);
            // Hidden at once: until it is deleted it would still take touches over the revealed screen.
            leaving->setVisible(false);
            leaving->deleteLater();
        }
        if (revealed && tell)
            revealed->endAppearanceTransition(true);
    };
    if (!animated || !tell) {
        gone();
        return;
    }
    slide(leaving, 0, width(), gone);
}

void KTMainNavController::dismissViewController(KTBaseViewController *screen, bool animated)
{
    // A popped screen leaves the list before its slide starts, so a repeat call during the slide
    // no longer matches the top.
    if (screen && screen == topViewController())
        popViewController(animated);
}

void KTMainNavController::slide(KTBaseViewController *screen, qreal from, qreal to, std::function<void()> finished)
{
    // The screen owns its animation, which is how `finishSlide` finds it among the direct
    // children.
    auto *animation = new QPropertyAnimation(screen, "x", screen);
    animation->setDuration(kPushDurationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QPropertyAnimation::finished, this, std::move(finished));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void KTMainNavController::finishSlide(KTBaseViewController *screen)
{
    for (auto *animation : screen->findChildren<QPropertyAnimation *>(Qt::FindDirectChildrenOnly)) {
        // Jumping to the end stops the animation and emits `finished` synchronously, so the push's
        // closing calls have run when this returns. The check on "x" spares a screen's other
        // animations.
        if (animation->state() == QAbstractAnimation::Running && animation->propertyName() == "x")
            animation->setCurrentTime(animation->totalDuration());
    }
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
    // Judged by shape alone: 800 by 600 gives LandscapeLeft, and a square counts as Portrait.
    // LandscapeRight and PortraitUpsideDown are never reported.
    return width() > height() ? KTInterfaceOrientation::LandscapeLeft : KTInterfaceOrientation::Portrait;
}

void KTMainNavController::pushMainViewController(bool animated)
{
    pushScreen(QString::fromLatin1(kMainScene), animated);
}

KTMainScreen *KTMainNavController::mainViewController() const
{
    // A first screen still waiting to be built is only built here when it is the main screen:
    // a link opened at launch must not build the screen its main screen covers before the
    // first frame.
    const bool mainPending = pendingInitial == QLatin1String(kMainScene);
    for (auto *screen : mainPending ? viewControllers() : builtScreens()) {
        if (auto *main = dynamic_cast<KTMainScreen *>(screen))
            return main;
    }
    return nullptr;
}

QObject *KTMainNavController::pushViewControllerNamed(const QString &identifier, bool animated)
{
    return pushScreen(identifier, animated) ? topViewController() : nullptr;
}

bool KTMainNavController::popToFirstViewControllerNamed(const QString &identifier, bool animated)
{
    // Searches from the bottom, so with duplicate names the lowest one wins and everything above
    // it goes. A match already on top pops nothing but still returns true.
    for (auto *screen : viewControllers()) {
        if (screen->objectName() == identifier) {
            popToViewController(screen, animated);
            return true;
        }
    }
    return false;
}
