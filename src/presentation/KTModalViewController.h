#pragma once

#include "KTBaseViewController.h"

#include <QPointer>

// A panel that slides up over its container and takes the container's input handlers for as
// long as it shows. Its resting place when hidden is the frame its anchor view had when anchored.
class KTModalViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)

public:
    static constexpr double kSlideSeconds = 0.3;
    static constexpr double kKeyboardSlideSeconds = 0.4;

    explicit KTModalViewController(QQuickItem *parent = nullptr);

    void anchor();
    void anchor(const KTView &view);
    bool isAnchored() const { return anchored; }
    QRectF anchorFrame() const { return restingFrame; }

    void showModal(bool show);
    void showModalAnimated(bool show);
    void showModal(bool show, bool animated);
    bool isShowing() const { return showing; }

    KTBaseViewController *container() const { return containerScreen; }
    void setContainer(KTBaseViewController *container) { containerScreen = container; }
    KTInterfaceOrientation orientation() const { return lastOrientation; }

    // Where the anchor view rests while shown: centred in its superview.
    QRectF centredFrame() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void willRotateToInterfaceOrientation(KTInterfaceOrientation orientation, double duration) override;

signals:
    void isShowingChanged();

protected:
    void _onKeyboardWillShow(const KTNotification &notification) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void present(bool show, bool animated);
    void takeContainerGestures();
    void restoreContainerGestures();
    void endEditing();
    KTInterfaceOrientation currentOrientation() const;

    KTView anchorView;
    bool anchored = false;
    QRectF restingFrame;
    QList<QPointer<QObject>> containerGestures;
    QList<bool> containerGesturesEnabled;
    KTInterfaceOrientation lastOrientation = KTInterfaceOrientation::Unknown;
    bool showing = false;
    QPointer<KTBaseViewController> containerScreen;
};
