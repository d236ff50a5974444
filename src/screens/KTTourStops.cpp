#include "KTTourStops.h"

#include "KTTourOrderStops.h"
#include "KTTourPlayerStops.h"

#include "KTMainViewController.h"
#include "KTQueueMenuViewController.h"
#include "KTRecipeDetailViewController.h"
#include "KTRegistrationViewController.h"
#include "KTStorageViewController.h"
#include "KTWebViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
#include "presentation/KTTour.h"
#include "core/KTDataManager.h"
#include "server/KTServerDataManager.h"
#include "account/KTSession.h"
#include "model/KTRecipe.h"
#include "platform/KTConfig.h"


#include <utility>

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

// The classes the queue stop put in the download queue, taken out by the next stop.
QList<std::shared_ptr<KTRecipe>> &tourQueuedClasses()
{
    static QList<std::shared_ptr<KTRecipe>> queued;
    return queued;
}

void putAwayTourQueue(KTMainViewController &main)
{
    if (tourQueuedClasses().isEmpty())
        return;
    for (const auto &recipe : std::exchange(tourQueuedClasses(), {}))
        recipe->cancelDownloadClass();
    KTServerDataManager::holdDownloads(false);
    main.showQueueMenu(false);
}

KTMainViewController *mainScreen(KTMainNavController &navigation)
{
    auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
    if (!main) {
        navigation.pushMainViewController(false);
        main = qobject_cast<KTMainViewController *>(navigation.topViewController());
    }
    if (main)
        putAwayTourQueue(*main);
    return main;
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

// The settings popover once a user has signed in (through the provider's test token), so that
// it offers to log out; the user is signed out again locally once the picture is taken.
KTTour::Stop settingsPopoverSignedIn()
{
    return {QStringLiteral("KTSettingsViewController-signedin"),
            [](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                auto *button = main ? itemNamed(main, QStringLiteral("menuButton")) : nullptr;
                if (!button)
                    return false;
                if (!KTTourOrderStops::signIn())
                    return false;
                KTPopoverController::present(QStringLiteral("KTSettingsViewController"), button, QSizeF(280, 56));
                return !KTPopoverController::openPopovers().isEmpty();
            },
            [](KTMainNavController &) {
                KTDataManager::session()->reset();
                KTDataManager::saveSession();
                return true;
            }};
}

// The registration panel in one of its states: sign-up, sign-in, or with the alert of a field
// it refused.
KTTour::Stop registrationPanel(const QString &suffix, std::function<void(KTRegistrationViewController &)> arrange)
{
    return {QStringLiteral("KTRegistrationViewController") + suffix,
            [arrange](KTMainNavController &navigation) {
                if (!navigation.pushScreen(QStringLiteral("KTRegistrationViewController"), false))
                    return false;
                auto *panel = qobject_cast<KTRegistrationViewController *>(navigation.topViewController());
                if (panel)
                    arrange(*panel);
                return panel != nullptr;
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

// The download queue panel open over the current menu, with three classes queued. Transfers are
// held, so the rows show one current and two pending downloads that have not started.
KTTour::Stop mainWithQueue()
{
    return {QStringLiteral("KTMainViewController-queue"),
            [](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                if (!main)
                    return false;
                main->setCatalogueState(KTMainViewController::Ready);
                main->setFeatured(KTRecipe::currentWeek());
                KTServerDataManager::holdDownloads(true);
                for (const auto &recipe : KTRecipe::all().mid(0, 3)) {
                    recipe->downloadClass();
                    tourQueuedClasses().append(recipe);
                }
                main->showQueueMenu(true);
                return KTServerDataManager::queueCount(KTAssetKind::ClassPackage) == 3;
            },
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                auto *panel = main ? main->findChild<KTQueueMenuViewController *>() : nullptr;
                return panel && main->isQueueMenuShowing() && panel->tableView()
                    && panel->tableView()->numberOfRowsInSection(0) == 1 && panel->tableView()->numberOfRowsInSection(1) == 2;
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
            // The queue panel of the stop before has gone.
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                return main && !main->queueMenuVisible();
            }};
}

// The storage screen with the tour's downloaded class, once it has been measured.
KTTour::Stop storageScreen()
{
    return {QStringLiteral("KTStorageViewController"),
            [](KTMainNavController &navigation) {
                return KTTourPlayerStops::tourClass() && navigation.pushScreen(QStringLiteral("KTStorageViewController"), false);
            },
            [](KTMainNavController &navigation) {
                auto *screen = qobject_cast<KTStorageViewController *>(navigation.topViewController());
                return screen && !screen->isMeasuring() && !screen->isEmpty();
            }};
}

// The detail of this week's first class, opened as a link opens it, once its hype plays. The
// main screen embeds its detail after its first frame, so the detail opens once it is there.
KTTour::Stop recipeDetail()
{
    return {QStringLiteral("KTRecipeDetailViewController"),
            [](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                if (!main || KTRecipe::currentWeek().isEmpty())
                    return false;
                main->setCatalogueState(KTMainViewController::Ready);
                return true;
            },
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                auto *detail = main ? main->findChild<KTRecipeDetailViewController *>() : nullptr;
                if (!detail)
                    return false;
                if (!main->isDetailViewShowing())
                    main->showDetailViewForRecipe(KTRecipe::currentWeek().first());
                return detail->isPlaying() && detail->moviePlayer()
                    && detail->moviePlayer()->property("position").toLongLong() > 1000;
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
    KTTour::addStop(mainWithQueue());
    KTTour::addStop(mainInState(QStringLiteral("empty"), KTMainViewController::NotLoaded));
    KTTour::addStop(mainInState(QStringLiteral("unreachable"), KTMainViewController::Unreachable));
    KTTour::addStop(KTTourPlayerStops::classPlayer(mainScreen, QString(), 0));
    KTTour::addStop(KTTourPlayerStops::classPlayer(mainScreen, QStringLiteral("-step3"), 3));
    KTTour::addStop(KTTourPlayerStops::withStepsPanel(mainScreen));
    KTTour::addStop(KTTourPlayerStops::withIngredientsPanel(mainScreen));
    KTTour::addStop(storageScreen());
    KTTour::addStop(settingsPopover());
    KTTour::addStop(registrationPanel(QString(), [](KTRegistrationViewController &) {}));
    KTTour::addStop(registrationPanel(QStringLiteral("-login"), [](KTRegistrationViewController &panel) { panel._onAlreadyMember(); }));
    KTTour::addStop(registrationPanel(QStringLiteral("-alert"), [](KTRegistrationViewController &panel) { panel._onSignUpPress(); }));
    KTTour::addStop(pushedScreen(QStringLiteral("KTTermsViewController")));
    KTTour::addStop(webPage());
    KTTour::addStop(pushedScreen(QStringLiteral("KTHowItWorksViewController")));
    KTTour::addStop(recipeDetail());
    KTTour::addStop(KTTourOrderStops::recipeOrder(mainScreen));
    KTTour::addStop(KTTourOrderStops::checkoutStep(QString(), {}));
    KTTour::addStop(KTTourOrderStops::checkoutStep(QStringLiteral("-billing"), {QStringLiteral("KTCheckoutBillingViewController")}));
    KTTour::addStop(KTTourOrderStops::checkoutStep(QStringLiteral("-delivery"), {QStringLiteral("KTCheckoutBillingViewController"),
                                                                                QStringLiteral("KTCheckoutDeliveryViewController")}));
    KTTour::addStop(KTTourOrderStops::checkoutConfirmation(mainScreen));
    KTTour::addStop(settingsPopoverSignedIn());
    // Last: its timer keeps running, and would show on the main screen of any stop after it.
    KTTour::addStop(KTTourPlayerStops::withStepTimer(mainScreen));
}
