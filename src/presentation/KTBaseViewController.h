#pragma once

#include "KTInterfaceOrientation.h"
#include "KTView.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class KTMainNavController;
struct KTNotification;

// The base of every screen controller: the root item of its scene, and so its own view. It is
// told of its lifecycle by whoever shows it (the navigation stack or a container screen), answers
// the rotation and status-bar questions by device idiom, and can shrink itself while the keyboard
// is up.
class KTBaseViewController : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KTBaseViewController(QQuickItem *parent = nullptr);
    ~KTBaseViewController() override;

    // The navigation stack holding this screen, or null before it is pushed.
    KTMainNavController *navigationController() const;
    KTView view() { return KTView(this); }

    // Runs viewDidLoad once: scenes do it when they complete, screens made in code on their
    // first push or embedding.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded; }

    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews();
    virtual void viewDidLayoutSubviews();
    virtual void willRotateToInterfaceOrientation(KTInterfaceOrientation orientation, double duration);

    virtual bool shouldAutorotate() const;
    virtual bool shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation orientation) const;
    virtual KTInterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual KTInterfaceOrientation preferredInterfaceOrientationForPresentation() const;
    virtual bool prefersStatusBarHidden() const;

    // Child screens shown inside this one.
    QList<KTBaseViewController *> childViewControllers() const;
    KTBaseViewController *parentViewController() const { return parentScreen; }
    void containerAddChildViewController(KTBaseViewController *child, const KTView &parentView);
    void containerAddChildViewController(KTBaseViewController *child);
    void containerRemoveChildViewController(KTBaseViewController *child);
    virtual void willMoveToParentViewController(KTBaseViewController *parent);
    virtual void didMoveToParentViewController(KTBaseViewController *parent);

    bool autoResizeOnKeyboard() const { return resizesForKeyboard; }
    void setAutoResizeOnKeyboard(bool resize) { resizesForKeyboard = resize; }
    // The view's frame as it was when the screen last appeared.
    QRectF rememberedFrame() const { return frameWhenShown; }

    static constexpr double kKeyboardAnimationSeconds = 0.2;

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

    virtual void _onKeyboardWillShow(const KTNotification &notification);
    virtual void _onKeyboardWillHide(const KTNotification &notification);
    void setRememberedFrame(const QRectF &frame) { frameWhenShown = frame; }

private:
    bool isOnScreen() const;

    bool loaded = false;
    bool resizesForKeyboard = false;
    QRectF frameWhenShown;
    QPointer<KTBaseViewController> parentScreen;
    QList<QPointer<KTBaseViewController>> children;
};
