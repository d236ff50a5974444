#pragma once

#include "KTInterfaceOrientation.h"
#include "KTView.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class KTMainNavController;
class KTContainerView;
class KTStoryboardSegue;
struct KTNotification;

// The base of every screen controller: the root item of its scene, and so its own view. It is
// told of its lifecycle by whoever shows it (the navigation stack or a container screen) and
// passes that on to its child screens, performs the segues its scene declares, answers the
// rotation and status-bar questions by device idiom, and can shrink itself while the keyboard
// is up.
class KTBaseViewController : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KTBaseViewController(QQuickItem *parent = nullptr);
    ~KTBaseViewController() override;

    // The navigation stack holding this screen, or the one holding its container screen; null
    // before either is pushed.
    KTMainNavController *navigationController() const;
    KTView view() { return KTView(this); }

    // Runs viewDidLoad once, after the scene's embed segues: scenes do it when they complete,
    // screens made in code on their first push or embedding.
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

    // Tells the screen, then its child screens, that it is about to appear or disappear, and
    // then that it did. A screen already on its way there is not told twice.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition(bool isAppearing);
    // On its way to the screen or on it, as far as its stack or container told it.
    bool isAppearingOrAppeared() const { return appearance == Appearance::Appearing || appearance == Appearance::Appeared; }
    // Whether a stack or container ever told it; a scene shown on its own never is.
    bool wasToldOfAppearance() const { return told; }

    // Builds the destination of the segue the scene declares under `identifier`, lets
    // prepareForSegue see it and shows it, without asking shouldPerformSegueWithIdentifier: the
    // caller has decided. False when there is no such segue or it cannot run.
    Q_INVOKABLE bool performSegueWithIdentifier(const QString &identifier, QObject *sender = nullptr);
    // What a control wired to a segue does: shouldPerformSegueWithIdentifier decides first.
    Q_INVOKABLE bool triggerSegueWithIdentifier(const QString &identifier, QObject *sender = nullptr);
    virtual bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender);
    virtual void prepareForSegue(KTStoryboardSegue &segue, QObject *sender);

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

    // The screens this one passes its appearance on to: its children.
    virtual QList<KTBaseViewController *> appearanceChildren();

    virtual void _onKeyboardWillShow(const KTNotification &notification);
    virtual void _onKeyboardWillHide(const KTNotification &notification);
    void setRememberedFrame(const QRectF &frame) { frameWhenShown = frame; }
    // Runs, each once and without asking again, the embeds of this screen's scene that its
    // shouldPerformSegueWithIdentifier refused when it loaded: for a screen holding some back.
    void performHeldBackEmbeds();

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    bool isOnScreen() const;
    void performEmbedSegues();
    bool performEmbedSegue(KTContainerView *container);
    bool runSegue(KTStoryboardSegue &segue, const QString &destination, QObject *sender);

    bool loaded = false;
    QList<QPointer<KTContainerView>> heldBackEmbeds;
    Appearance appearance = Appearance::Disappeared;
    bool appearanceAnimated = false;
    bool told = false;
    bool resizesForKeyboard = false;
    QRectF frameWhenShown;
    QPointer<KTBaseViewController> parentScreen;
    QList<QPointer<KTBaseViewController>> children;
};
