#include "KTTourStops.h"

#include "KTMainViewController.h"
#include "KTWebViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
#include "presentation/KTTour.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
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

// The settings popover, opened beside the main screen's menu button.
KTTour::Stop settingsPopover()
{
    return {QStringLiteral("KTSettingsViewController"),
            [](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                auto *button = main ? itemNamed(main, QStringLiteral("menuButton")) : nullptr;
                if (!button)
                    return false;
                KTPopoverController::present(QStringLiteral("KTSettingsViewController"), button, QSizeF(280, 56));
                return !KTPopoverController::openPopovers().isEmpty();
            },
            {}};
}

// The main screen once the launch's sync has brought the catalogue: the current menu.
KTTour::Stop mainWithCatalogue()
{
    return {QStringLiteral("KTMainViewController"),
            [](KTMainNavController &navigation) { return mainScreen(navigation) != nullptr; },
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                if (!main || !KTDataManager::lastUpdated())
                    return false;
                if (main->featured().isEmpty())
                    main->reload();
                return main->selectedCell() != nullptr;
            }};
}

// The main screen with another list, set the way the main menu sets it.
KTTour::Stop mainWithList(const QString &suffix, std::function<void(KTMainViewController &)> choose)
{
    return {QStringLiteral("KTMainViewController-") + suffix,
            [choose](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                if (!main)
                    return false;
                main->setCatalogueState(KTMainViewController::Ready);
                choose(*main);
                return true;
            },
            {}};
}

// The library narrowed by a search, once the answer is in.
KTTour::Stop mainWithSearchResults()
{
    return {QStringLiteral("KTMainViewController-search"),
            [](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                if (!main)
                    return false;
                main->setRecipes(KTRecipe::all());
                if (!main->searchBox())
                    return false;
                main->searchBox()->setProperty("text", QStringLiteral("chicken"));
                main->_onSearchBoxChange();
                return true;
            },
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                return main && main->filteredRecipes().size() < main->recipes().size();
            }};
}

// What the main screen says while it has no catalogue.
KTTour::Stop mainInState(const QString &suffix, KTMainViewController::CatalogueState state)
{
    return {QStringLiteral("KTMainViewController-") + suffix,
            [state](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                if (main)
                    main->setCatalogueState(state);
                return main != nullptr;
            },
            {}};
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
    KTTour::addStop(mainWithList(QStringLiteral("previous"), [](KTMainViewController &main) {
        main.setFeatured(KTRecipe::previousWeek());
    }));
    KTTour::addStop(mainWithList(QStringLiteral("library"), [](KTMainViewController &main) {
        main.setRecipes(KTRecipe::all());
    }));
    KTTour::addStop(mainWithSearchResults());
    KTTour::addStop(mainWithList(QStringLiteral("downloads"), [](KTMainViewController &main) {
        main.setDownloads(KTRecipe::downloadedRecipes());
    }));
    KTTour::addStop(mainInState(QStringLiteral("empty"), KTMainViewController::NotLoaded));
    KTTour::addStop(mainInState(QStringLiteral("unreachable"), KTMainViewController::Unreachable));
    KTTour::addStop(settingsPopover());
    KTTour::addStop(pushedScreen(QStringLiteral("KTTermsViewController")));
    KTTour::addStop(webPage());
    KTTour::addStop(pushedScreen(QStringLiteral("KTHowItWorksViewController")));
}
