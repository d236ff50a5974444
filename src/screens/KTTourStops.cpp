#include "KTTourStops.h"

#include "KTMainViewController.h"
#include "KTWebViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
#include "presentation/KTTour.h"
#include "core/KTDataManager.h"
#include "platform/KTConfig.h"

namespace {
// A screen pushed over the one the tour shows.
KTTour::Stop pushedScreen(const QString &screen)
{
    return {screen, [screen](KTMainNavController &navigation) { return navigation.pushScreen(screen, false); }, {}};
}

// The screen the stack shows first on a first launch: already on top.
KTTour::Stop firstScreen(const QString &screen)
{
    return {screen,
            [screen](KTMainNavController &navigation) {
                return navigation.topScreenName() == screen || navigation.pushScreen(screen, false);
            },
            {}};
}

KTMainViewController *mainScreen(KTMainNavController &navigation)
{
    if (auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController()))
        return main;
    navigation.pushMainViewController(false);
    return qobject_cast<KTMainViewController *>(navigation.topViewController());
}

QQuickItem *itemNamed(QQuickItem *root, const QString &objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (auto *found = itemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

// The settings popover, opened as the main screen's settings button opens it.
KTTour::Stop settingsPopover()
{
    return {QStringLiteral("KTSettingsViewController"),
            [](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                auto *button = main ? itemNamed(main, QStringLiteral("settingsButton")) : nullptr;
                if (!button)
                    return false;
                main->_onSettingsPress(button);
                return !KTPopoverController::openPopovers().isEmpty();
            },
            {}};
}

// The main screen once the launch's sync has brought the catalogue.
KTTour::Stop mainWithCatalogue()
{
    return {QStringLiteral("KTMainViewController"),
            [](KTMainNavController &navigation) { return mainScreen(navigation) != nullptr; },
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                if (!main || !KTDataManager::lastUpdated())
                    return false;
                main->reload();
                return true;
            }};
}

// The web page screen with the service's terms page, once loaded.
KTTour::Stop webPage()
{
    return {QStringLiteral("KTWebViewController"),
            [](KTMainNavController &navigation) {
                if (!navigation.pushScreen(QStringLiteral("KTWebViewController"), false))
                    return false;
                auto *page = qobject_cast<KTWebViewController *>(navigation.topViewController());
                if (page)
                    page->setUrl(KTConfig::contentBase().resolved(QUrl(QStringLiteral("pages/terms.html"))).toString());
                return page != nullptr;
            },
            [](KTMainNavController &navigation) {
                auto *page = qobject_cast<KTWebViewController *>(navigation.topViewController());
                return page && !page->isLoading();
            }};
}
}

void KTTourStops::install()
{
    if (!KTTour::stops().isEmpty())
        return;
    KTTour::addStop(firstScreen(QStringLiteral("KTOnboardingViewController")));
    KTTour::addStop(mainWithCatalogue());
    KTTour::addStop(settingsPopover());
    KTTour::addStop(pushedScreen(QStringLiteral("KTTermsViewController")));
    KTTour::addStop(webPage());
    KTTour::addStop(pushedScreen(QStringLiteral("KTHowItWorksViewController")));
}
