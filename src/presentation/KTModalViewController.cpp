/*
 * Slides a panel between its resting frame and the centre of its superview. anchor() must record
 * the resting frame before present() can use it, and viewDidLoad() does so if nobody has. While
 * shown, the panel switches off the container's gesture recognizers and remembers their state,
 * then puts it back on hiding. The last known orientation decides which way the panel moves for
 * the keyboard.
 */
#include "KTModalViewController.h"

#include "KTMainNavController.h"
#include "utilities/KTGeneralUtilities.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QQuickWindow>

#include <cmath>

KTModalViewController::KTModalViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

void KTModalViewController::anchor()
{
    anchor(view());
}

void KTModalViewController::anchor(const KTView &view)
{
    restingFrame = view.frame();
    anchorView = view;
    anchored = true;
    showing = false;
}

void KTModalViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    setAutoResizeOnKeyboard(true);
    if (!anchored)
        anchor();
    // The panel takes every press inside it, so nothing under it reacts to a tap on the panel.
    setAcceptedMouseButtons(Qt::AllButtons);
    lastOrientation = currentOrientation();
}

void KTModalViewController::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

KTInterfaceOrientation KTModalViewController::currentOrientation() const
{
    // The container's stack is asked first; the panel's own counts only when there is no
    // container.
    const auto *navigation = containerScreen ? containerScreen->navigationController() : navigationController();
    const KTInterfaceOrientation fromStack = navigation ? navigation->interfaceOrientation() : KTInterfaceOrientation::Unknown;
    if (fromStack != KTInterfaceOrientation::Unknown)
        return fromStack;
    // Without a stack the window's shape stands in for the status bar's orientation.
    const auto *shown = window();
    if (!shown)
        return KTInterfaceOrientation::Portrait;
    // A square window counts as portrait.
    return shown->width() > shown->height() ? KTInterfaceOrientation::LandscapeLeft : KTInterfaceOrientation::Portrait;
}

void KTModalViewController::viewDidAppear(bool animated)
{
    KTBaseViewController::viewDidAppear(animated);
    // The keyboard's hide movement returns the panel to where it was shown.
    setRememberedFrame(view().frame());
}

// The size comes from the resting frame and only the position from the superview: a 300 by 200
// panel in a 320 by 480 parent gets (10, 140).
QRectF KTModalViewController::centredFrame() const
{
    const QRectF parent = anchorView.superview().frame();
    const double width = std::trunc(restingFrame.width());
    const double height = std::trunc(restingFrame.height());
    return QRectF(std::round((parent.width() - width) / 2), std::round((parent.height() - height) / 2), width, height);
}

void KTModalViewController::showModal(bool show)
{
    showModal(show, false);
}

void KTModalViewController::showModalAnimated(bool show)
{
    showModal(show, true);
}

void KTModalViewController::showModal(bool show, bool animated)
{
    // Showing twice would record the container's recognizers as already disabled, and hiding would
    // then leave them off.
    if (show == showing)
        return;
    present(show, animated);
}

void KTModalViewController::present(bool show, bool animated)
{
    const QRectF target = show ? centredFrame() : restingFrame;
    if (animated) {
        // Made visible before the slide, since an earlier hide leaves the view hidden.
        anchorView.setHidden(false);
        KTViewAnimation(kSlideSeconds).frame(anchorView, target).start([this, panel = QPointer(this)] {
            // `showing` is read when the slide ends, so a panel shown again while it was sliding
            // out is not hidden. The weak pointer covers a panel destroyed in the meantime.
            if (panel && !showing)
                anchorView.setHidden(true);
        });
    } else {
        anchorView.setHidden(!show);
        anchorView.setFrame(target);
    }
    showing = show;
    if (show) {
        // Once the keyboard goes, the panel returns here rather than to the place it slid from.
        if (anchorView == view())
            setRememberedFrame(target);
        takeContainerGestures();
    } else {
        restoreContainerGestures();
        endEditing();
    }
    emit isShowingChanged();
}

void KTModalViewController::takeContainerGestures()
{
    if (!containerScreen)
        return;
    // The two lists grow together, so an index in one matches the same index in the other. Saving
    // the old value keeps a recognizer that was already off from being switched on later.
    for (QObject *recognizer : containerScreen->view().gestureRecognizers()) {
        containerGestures.append(recognizer);
        containerGesturesEnabled.append(recognizer->property("enabled").toBool());
        recognizer->setProperty("enabled", false);
    }
}

void KTModalViewController::restoreContainerGestures()
{
    for (qsizetype i = 0; i < containerGestures.size(); ++i) {
        // A recognizer destroyed while the panel was showing has become null and is skipped,
        // without shifting the others' indexes.
        if (containerGestures.at(i))
            containerGestures.at(i)->setProperty("enabled", containerGesturesEnabled.at(i));
    }
    containerGestures.clear();
    containerGesturesEnabled.clear();
}

void KTModalViewController::endEditing()
{
    auto *shown = window();
    QQuickItem *focused = shown ? shown->activeFocusItem() : nullptr;
    // Focus outside the panel is left alone, so hiding the panel does not close the keyboard for a
    // field elsewhere.
    if (!focused || !KTView(focused).isDescendantOf(view()))
        return;
    focused->setFocus(false);
    QGuiApplication::inputMethod()->hide();
}

void KTModalViewController::_onKeyboardWillShow(const KTNotification &notification)
{
    QRectF frame = view().frame();
    const KTView panelView = view();
    const float height = KTGeneralUtilities::keyboardHeight(&notification, &panelView);
    // The offset replaces the frame's top and is not added to it: a keyboard height of 216 gives a
    // top of -216, or 216 in LandscapeRight.
    const double offset = lastOrientation == KTInterfaceOrientation::LandscapeRight ? height : -height;
    frame.moveTop(offset);
    KTViewAnimation(kKeyboardSlideSeconds).frame(view(), frame).start();
}

void KTModalViewController::willRotateToInterfaceOrientation(KTInterfaceOrientation orientation, double duration)
{
    KTBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Kept for the next keyboard slide, which takes its direction from it.
    lastOrientation = orientation;
    const QRectF frame = view().frame();
    view().setFrame(QRectF(-frame.x(), -frame.y(), frame.width(), frame.height()));
}
