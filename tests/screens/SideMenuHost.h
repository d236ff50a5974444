/*
 * Hosts the menu and queue panels in a window, with a recorder standing where the main screen
 * would be. The constructor sets the idiom, pushes the sample host, finds the embedded panels and
 * gives each its container and anchor view. From then on what the panels report lands in the
 * recorder, where a test reads it back.
 */
#pragma once

#include "SceneWindow.h"
#include "platform/KTIdiom.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTMainNavController.h"
#include "screens/KTMainMenuDelegate.h"
#include "screens/KTMainMenuViewController.h"
#include "screens/KTQueueMenuDelegate.h"
#include "screens/KTQueueMenuViewController.h"

#include <QQuickItem>
#include <QTest>

// The main screen's side of the panels: a record of the lists the menu handed over and of the
// queue panel's requests to be hidden.
class RecordingHost : public KTBaseViewController, public KTMainMenuDelegate, public KTQueueMenuDelegate
{
public:
    // All three list setters append to one record, so the order across them is kept: setFeatured
    // followed by setRecipes leaves "setFeatured" at index 0.
    struct Handed {
        QString setter;
        Recipes recipes;
    };

    void setFeatured(const Recipes &recipes) override { handed.append({QStringLiteral("setFeatured"), recipes}); }
    void setRecipes(const Recipes &recipes) override { handed.append({QStringLiteral("setRecipes"), recipes}); }
    void setDownloads(const Recipes &recipes) override { handed.append({QStringLiteral("setDownloads"), recipes}); }
    void showQueueMenu(bool show) override { queueMenuRequests.append(show); }

    QList<Handed> handed;
    QList<bool> queueMenuRequests;
};

// The sample host pushed on a window's stack at a device's size, its panels embedded by their
// segues and attached as the main screen attaches them.
class SideMenus
{
public:
    explicit SideMenus(QSize size)
        : windowSize(size)
        , idiomSet((KTDeviceIdiom::set(size == SceneWindow::kTablet ? KTIdiom::Tablet : KTIdiom::Phone), true))
        , scenes(size)
    {
        screen = scenes.push(QStringLiteral("KTSideMenuSampleHost"));
        if (!screen)
            return;
        menu = screen->findChild<KTMainMenuViewController *>();
        queue = screen->findChild<KTQueueMenuViewController *>();
        auto *menuContainer = screen->findChild<QQuickItem *>(QStringLiteral("menuContainer"));
        auto *queueContainer = screen->findChild<QQuickItem *>(QStringLiteral("queueContainer"));
        if (!menu || !queue || !menuContainer || !queueContainer)
            return;
        menu->setContainer(&recorder);
        menu->anchor(KTView(menuContainer));
        menu->addHandle(screen->findChild<KTMenuHandle *>(QStringLiteral("menuButton")));
        queue->setContainer(&recorder);
        queue->anchor(KTView(queueContainer));
        scenes.window()->grabWindow();
    }

    bool isReady() const { return menu && queue; }
    QString idiomName() const { return windowSize == SceneWindow::kTablet ? QStringLiteral("tablet") : QStringLiteral("phone"); }
    static bool settles(KTMenuViewController *panel, int x)
    {
        // The position is cut to a whole number toward zero, so 259.6 matches 259. The wait ends
        // at the first match, or with false after 2 seconds.
        return QTest::qWaitFor([&] { return int(panel->anchorView().frame().x()) == x; }, 2000);
    }

    QSize windowSize;
    bool idiomSet;
    // Declared before the window so that it is destroyed after it: the panels are given a pointer
    // to this recorder and must not outlive it.
    RecordingHost recorder;
    SceneWindow scenes;
    KTBaseViewController *screen = nullptr;
    KTMainMenuViewController *menu = nullptr;
    KTQueueMenuViewController *queue = nullptr;
};
