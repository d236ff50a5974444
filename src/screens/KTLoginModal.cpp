/*
 * Slides the registration panel over the top screen and clears it away on completion. install()
 * registers a presenter that finds the root stack at each request and passes it to show(), which
 * builds the scene, attaches the completion and only then performs the segue.
 */
#include "KTLoginModal.h"

#include "KTRegistrationViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTModalSegue.h"
#include "presentation/KTStoryboard.h"

#include <QPointer>
#include <QQmlEngine>

KTRegistrationViewController *KTLoginModal::show(KTMainNavController &navigation, KTAppDelegate::LoginCompletion onComplete)
{
    const QString identifier = QString::fromLatin1(KTAppDelegate::kRegistrationScene);
    auto *engine = qmlEngine(&navigation);
    KTBaseViewController *top = navigation.topViewController();
    if (!engine || !top)
        return nullptr;
    auto *built = KTStoryboard::instantiate(*engine, identifier);
    auto *panel = qobject_cast<KTRegistrationViewController *>(built);
    if (!panel) {
        // A scene of another type was still built here and has no other owner yet; deleting null
        // does nothing.
        delete built;
        return nullptr;
    }
    QPointer<KTRegistrationViewController> guard(panel);
    QPointer<KTBaseViewController> container(top);
    panel->setOnComplete([guard, container, onComplete = std::move(onComplete)](bool success) {
        // The caller runs first and may itself destroy the panel or its container, so both weak
        // pointers are tested only afterwards.
        if (onComplete)
            onComplete(success);
        // Hidden by now; a panel per presentation would otherwise pile up under the screen.
        if (guard && container)
            container->containerRemoveChildViewController(guard);
        // Deferred because the panel holds this callback, and deleting it at once could destroy
        // the function while it runs.
        if (guard)
            guard->deleteLater();
    });
    KTModalSegue(identifier, top, panel).perform();
    return panel;
}

void KTLoginModal::install()
{
    KTAppDelegate::setLoginModalPresenter([](KTAppDelegate::LoginCompletion onComplete) {
        auto *delegate = KTAppDelegate::instance();
        if (auto *navigation = delegate ? dynamic_cast<KTMainNavController *>(&delegate->rootViewController()) : nullptr)
            show(*navigation, std::move(onComplete));
    });
}
