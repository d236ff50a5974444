/*
 * Moves a side panel between a closed and an open x position. anchor() takes the view's place as
 * the closed one, _updateBounds() works out both positions from it, and taps, drags and missed
 * presses all end in _showMenu(), which slides the view and updates `showing`. Drags set the frame
 * directly until the finger lets go. The bounds depend on the direction, the panel's width and the
 * parent's width, so they are worked out again when the panel first appears.
 */
#include "KTMenuViewController.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

KTMenuViewController::KTMenuViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

KTMenuViewController::~KTMenuViewController()
{
    if (watchedWindow)
        watchedWindow->removeEventFilter(this);
    disconnect(hostWindowWatch);
    // removeHandle() edits `handles`, so the loop walks a copy.
    const QList<QPointer<KTMenuHandle>> all = handles;
    for (const auto &each : all)
        removeHandle(each);
}

void KTMenuViewController::setContainer(KTBaseViewController *container)
{
    disconnect(hostWindowWatch);
    host = container;
    // The press that closes the panel is watched on the host's window, which it may get later.
    if (container)
        hostWindowWatch = connect(container, &QQuickItem::windowChanged, this, &KTMenuViewController::watchWindow);
    _updateBounds();
    _updateGestures();
}

void KTMenuViewController::setDirection(int direction)
{
    edge = direction;
    _updateBounds();
}

void KTMenuViewController::setCloseOnMiss(bool close)
{
    closesOnMiss = close;
    _updateGestures();
}

void KTMenuViewController::anchor()
{
    anchor(view());
}

// The view is taken to stand at its closed place when this is called, which is why `showing`, true
// until then, turns false without any movement.
void KTMenuViewController::anchor(const KTView &view)
{
    origin = view.frame().topLeft().toPoint();
    anchored = view;
    isAnchored = true;
    showing = false;
    emit isShowingChanged();
    _updateBounds();
}

int KTMenuViewController::_parentWidth() const
{
    return int(anchored.superview().frame().width());
}

int KTMenuViewController::_parentHeight() const
{
    return int(anchored.superview().frame().height());
}

void KTMenuViewController::setBounds(int minimum, int maximum)
{
    minX = minimum;
    maxX = maximum;
}

// Reads the view's present x as its closed place, so the result holds only if the panel is closed
// at the time. With a parent 320 wide and a panel 200 wide, a right panel anchored at 290 gets 120
// to 290, and one anchored at 320 gets 120 to 320. A left panel anchored at -170 gets -170 to 0,
// and one anchored at 0 gets 0 to 200.
void KTMenuViewController::_updateBounds()
{
    if (anchored.isNull() || edge == None)
        return;
    const QRectF frame = anchored.frame();
    origin = QPoint(int(frame.x()), int(frame.y()));
    const int parentWidth = _parentWidth();
    const int width = int(KTView(this).frame().width());
    if (edge == RightEdge)
        setBounds(origin.x() < parentWidth ? parentWidth - width : origin.x() - width, origin.x());
    else
        setBounds(origin.x(), origin.x() < 0 ? 0 : origin.x() + width);
}

void KTMenuViewController::showMenu(bool show)
{
    if (show != showing)
        _showMenu(show);
}

void KTMenuViewController::_showMenu(bool show)
{
    if (!anchored.isNull()) {
        // A right panel is open at minX and a left one at maxX: with bounds of 120 to 290 a right
        // panel opens to 120 and closes to 290.
        const int x = (edge == RightEdge) == show ? minX : maxX;
        stopSlide();
        QRectF frame = anchored.frame();
        frame.moveTop(origin.y());
        anchored.setFrame(frame);
        // No start value is set, so the slide begins wherever a drag or a stopped slide left the
        // view.
        slide = new QPropertyAnimation(anchored.item(), "x", this);
        slide->setDuration(int(kSlideSeconds * 1000));
        slide->setEasingCurve(QEasingCurve::InOutQuad);
        slide->setEndValue(qreal(x));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The state changes as the slide starts, not when it ends, so a tap during the slide already
    // reverses it.
    showing = show;
    emit isShowingChanged();
}

void KTMenuViewController::stopSlide()
{
    if (slide)
        slide->stop();
}

void KTMenuViewController::onHandleTap()
{
    showMenu(!showing);
}

void KTMenuViewController::onHandlePan(KTMenuHandle::PanState state, qreal translationX)
{
    if (anchored.isNull())
        return;
    // A drag taken away midway must not strand the panel between its places: back to where it was.
    if (state == KTMenuHandle::PanState::Cancelled)
        return _showMenu(showing);
    // The finger takes over from a slide still on its way.
    stopSlide();
    // The translation is added to the present x, not to where the drag began. Movement beyond a
    // bound is therefore not saved up, and the panel follows as soon as the finger turns back.
    const int x = int(std::trunc(translationX + anchored.frame().x()));
    if (state != KTMenuHandle::PanState::Ended) {
        QRectF frame = anchored.frame();
        // std::clamp needs the lower bound first, and setBounds() does not put its arguments in
        // order.
        frame.moveLeft(std::clamp(x, std::min(minX, maxX), std::max(minX, maxX)));
        anchored.setFrame(frame);
        return;
    }
    const int width = int(KTView(this).frame().width());
    // A right panel with bounds of 120 to 290 opens when let go left of 205. A left panel 200 wide
    // with a maxX of 0 opens when let go right of -100.
    const bool show = edge == RightEdge ? x < minX + (maxX - minX) / 2 : x > maxX - width / 2;
    _showMenu(show);
}

void KTMenuViewController::handlePanned(KTMenuHandle::PanState state, QPointF from, QPointF to)
{
    // Measured in the anchor view's parent, so a turned host still moves the panel with the finger.
    QQuickItem *parent = anchored.superview().item();
    // Subtracting two mapped points cancels the parent's offset and leaves only its rotation and
    // scale.
    const qreal translation = parent ? (parent->mapFromScene(to) - parent->mapFromScene(from)).x() : to.x() - from.x();
    onHandlePan(state, translation);
}

void KTMenuViewController::addHandle(KTMenuHandle *handle)
{
    // Connecting a handle twice would toggle the panel twice for one tap, leaving it as it was.
    if (!handle || handles.contains(handle))
        return;
    handles.append(handle);
    connect(handle, &KTMenuHandle::tapped, this, &KTMenuViewController::onHandleTap);
    connect(handle, &KTMenuHandle::panned, this, &KTMenuViewController::handlePanned);
}

void KTMenuViewController::removeHandle(KTMenuHandle *handle)
{
    // The removal runs before the null test so that the entry of a destroyed handle, which has
    // become null, can also be dropped.
    if (!handles.removeOne(handle) || !handle)
        return;
    disconnect(handle, nullptr, this, nullptr);
    if (handle == mainHandle) {
        mainHandle = nullptr;
        emit handleChanged();
    }
}

void KTMenuViewController::setHandle(KTMenuHandle *handle)
{
    if (handle == mainHandle)
        return;
    // When a handle was set, this already emits handleChanged once, with no handle in place,
    // before the new one is announced below.
    removeHandle(mainHandle);
    mainHandle = handle;
    addHandle(handle);
    emit handleChanged();
}

void KTMenuViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // A host may have anchored another view before loading; that choice is kept.
    if (!isAnchored)
        anchor();
}

void KTMenuViewController::viewWillAppear(bool animated)
{
    KTBaseViewController::viewWillAppear(animated);
    if (!firstAppearance)
        return;
    firstAppearance = false;
    _updateBounds();
}

void KTMenuViewController::_updateGestures()
{
    // Covers a host that already has a window, for which windowChanged would not be emitted.
    watchWindow(host ? host->window() : nullptr);
}

// Also told of the host's new window while the host is being destroyed, so it must not touch
// the host itself.
void KTMenuViewController::watchWindow(QQuickWindow *hostWindow)
{
    // With closeOnMiss off the wanted window is null, which takes the filter off the one watched
    // so far.
    QQuickWindow *window = closesOnMiss ? hostWindow : nullptr;
    if (window == watchedWindow)
        return;
    if (watchedWindow)
        watchedWindow->removeEventFilter(this);
    watchedWindow = window;
    if (window)
        window->installEventFilter(this);
}

bool KTMenuViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow) {
        if (event->type() == QEvent::MouseButtonPress)
            closeIfMissed(static_cast<QMouseEvent *>(event)->scenePosition());
        else if (event->type() == QEvent::TouchBegin && !static_cast<QTouchEvent *>(event)->points().isEmpty())
            closeIfMissed(static_cast<QTouchEvent *>(event)->points().first().scenePosition());
    }
    // Never consumed: the press goes on to what is under it.
    return KTBaseViewController::eventFilter(watched, event);
}

// The press is mapped into the host for the first test and into the anchor view's parent for the
// second, because the anchor's frame is in its parent's coordinates. Presses outside the host
// leave the panel open.
void KTMenuViewController::closeIfMissed(QPointF scenePosition)
{
    QQuickItem *parent = anchored.superview().item();
    if (!showing || !host || !parent || !host->contains(host->mapFromScene(scenePosition)))
        return;
    if (!anchored.frame().contains(parent->mapFromScene(scenePosition)))
        showMenu(false);
}
