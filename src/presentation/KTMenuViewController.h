#pragma once

#include "KTBaseViewController.h"
#include "KTMenuHandle.h"

#include <QList>
#include <QPoint>
#include <QPointer>

class QPropertyAnimation;
class QQuickWindow;

// A side panel: its anchor view (the panel's container in the host screen) rests at one of two
// x positions, slid out with only its handle showing or slid in. Handles toggle it when tapped
// and move it when dragged; a drag let go past the middle settles it open, otherwise closed.
// With closeOnMiss, a press on the host outside the open panel closes it and still goes on to
// whatever is under it.
class KTMenuViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)
    // A scene may name the handle it lays out; hosts add further handles from C++.
    Q_PROPERTY(KTMenuHandle *handle READ handle WRITE setHandle NOTIFY handleChanged)

public:
    enum Direction { None = 0, RightEdge = 1, LeftEdge = 2 };
    static constexpr double kSlideSeconds = 0.25;

    explicit KTMenuViewController(QQuickItem *parent = nullptr);
    ~KTMenuViewController() override;

    KTBaseViewController *container() const { return host; }
    void setContainer(KTBaseViewController *container);
    int direction() const { return edge; }
    void setDirection(int direction);
    bool closeOnMiss() const { return closesOnMiss; }
    void setCloseOnMiss(bool close);
    bool isShowing() const { return showing; }

    void anchor();
    void anchor(const KTView &view);
    KTView anchorView() const { return anchored; }

    void addHandle(KTMenuHandle *handle);
    void removeHandle(KTMenuHandle *handle);
    KTMenuHandle *handle() const { return mainHandle; }
    void setHandle(KTMenuHandle *handle);

    void showMenu(bool show);
    void onHandleTap();
    // `translationX` is the movement since the previous call, in the anchor view's parent.
    void onHandlePan(KTMenuHandle::PanState state, qreal translationX);

    // The two resting x positions of the anchor view.
    int minimumX() const { return minX; }
    int maximumX() const { return maxX; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

signals:
    void isShowingChanged();
    void handleChanged();

protected:
    virtual void _updateBounds();
    void _showMenu(bool show);
    void setBounds(int minimum, int maximum);
    // The anchor view's origin as last read, and its superview's size.
    QPoint anchorOrigin() const { return origin; }
    int _parentWidth() const;
    int _parentHeight() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _updateGestures();
    // Stops the slide in flight, so a new slide or the finger alone moves the panel.
    void stopSlide();
    void watchWindow(QQuickWindow *hostWindow);
    void closeIfMissed(QPointF scenePosition);
    void handlePanned(KTMenuHandle::PanState state, QPointF from, QPointF to);

    QPointer<KTBaseViewController> host;
    QMetaObject::Connection hostWindowWatch;
    QPointer<QQuickWindow> watchedWindow;
    KTView anchored;
    QPoint origin;
    int minX = 0;
    int maxX = 0;
    int edge = LeftEdge;
    bool isAnchored = false;
    bool firstAppearance = true;
    bool showing = true;
    bool closesOnMiss = false;
    QPointer<KTMenuHandle> mainHandle;
    QPointer<QPropertyAnimation> slide;
    QList<QPointer<KTMenuHandle>> handles;
};
