#pragma once

#include "KTBaseViewController.h"
#include "KTInterfaceOrientation.h"
#include "app/KTRootNavigation.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A navigation stack: screens are pushed over one another and fill the stack's area; only the
// top one is visible once a push has finished. The window's root stack is one; a scene whose root
// is a stack can be embedded in another screen, which then passes its appearance on to the
// stack's visible screen.
class KTMainNavController : public KTBaseViewController, public KTRootNavigation
{
    Q_OBJECT
    QML_ELEMENT
    // The scene shown first, before anything is pushed.
    Q_PROPERTY(QString initialScreen READ initialScreen WRITE setInitialScreen NOTIFY initialScreenChanged)
    Q_PROPERTY(QString topScreenName READ topScreenName NOTIFY stackChanged)

public:
    static constexpr int kPushDurationMs = 300;
    static constexpr char kMainScene[] = "KTMainViewController";

    explicit KTMainNavController(QQuickItem *parent = nullptr);

    QString initialScreen() const { return firstScreen; }
    void setInitialScreen(const QString &identifier);
    QString topScreenName() const;

    QList<KTBaseViewController *> viewControllers() const;
    KTBaseViewController *topViewController() const;

    void pushViewController(KTBaseViewController *screen, bool animated);
    // Builds the screen from its scene and pushes it; false when the scene does not load.
    Q_INVOKABLE bool pushScreen(const QString &identifier, bool animated);
    void popViewController(bool animated);
    // Pops every screen above the first one.
    Q_INVOKABLE void popToRootViewController(bool animated);
    // Pops every screen above `screen`; nothing when it is not on this stack.
    void popToViewController(KTBaseViewController *screen, bool animated);
    // Pops `screen` when it is the top one; a second dismissal of the same screen (a double
    // tap) must not pop the screen beneath it.
    void dismissViewController(KTBaseViewController *screen, bool animated);

    // Held weakly; when it implements KTNavigationControllerDelegate it hears which screen is
    // about to show.
    QObject *delegate() const { return delegateObject; }
    void setDelegate(QObject *delegate) { delegateObject = delegate; }

    // Rotation and the status bar are the visible screen's to decide; with no screen the
    // stack keeps to portrait with the status bar shown.
    bool shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation orientation) const override;
    bool shouldAutorotate() const override;
    KTInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    KTInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool prefersStatusBarHidden() const override;
    // The orientation the stack is shown in, from its shape; unknown before it has a size.
    KTInterfaceOrientation interfaceOrientation() const;

    void viewWillAppear(bool animated) override;

    void pushMainViewController(bool animated) override;
    KTMainScreen *mainViewController() const override;
    QObject *pushViewControllerNamed(const QString &identifier, bool animated) override;
    bool popToFirstViewControllerNamed(const QString &identifier, bool animated) override;

signals:
    void initialScreenChanged();
    void stackChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    // Only the visible screen appears and disappears with an embedded stack.
    QList<KTBaseViewController *> appearanceChildren() override;

private:
    // Whether pushes and pops tell the screens: the root stack always does, once in a window;
    // an embedded one while it is on screen, since its appearance tells the top screen otherwise.
    bool tellsScreens() const;
    // Puts the screen on top; unless `tell` is off (the first screen built as part of the
    // stack's own appearance, which tells it), the delegate and the screens hear of it.
    void place(KTBaseViewController *screen, bool animated, bool tell);
    void popTo(qsizetype index, bool animated);
    void willShow(KTBaseViewController *screen, bool animated);
    void slide(KTBaseViewController *screen, qreal from, qreal to, std::function<void()> finished);
    static void finishSlide(KTBaseViewController *screen);
    // The screens on the stack, without building a deferred initial screen.
    QList<KTBaseViewController *> builtScreens() const;
    // Builds the initial screen if it is still waiting: on top when nothing covers it, else at
    // the bottom, hidden. Reading the stack from outside builds it first.
    void buildInitialScreen(bool tell);
    void ensureInitialScreen() const;

    QString firstScreen;
    // The initial screen is built when the window first lays out; when a screen is pushed over
    // it before that (a launch that opens another screen at once), after the first frame.
    QString pendingInitial;
    bool initialAfterFrame = false;
    QList<QPointer<KTBaseViewController>> stack;
    QPointer<QObject> delegateObject;
};
