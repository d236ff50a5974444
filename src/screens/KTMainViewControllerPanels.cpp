// The main screen's hosted screens: the recipe detail, the class player, the main menu and
// the download queue panel.
#include "KTMainViewController.h"

#include "KTFeaturedRecipeViewCell.h"
#include "KTMainMenuViewController.h"
#include "KTRecipeDetail.h"
#include "KTRecipePlayer.h"
#include "presentation/KTContainerView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboardSegue.h"
#include "model/KTRecipe.h"
#include "platform/KTAnalytics.h"
#include "platform/KTLogging.h"

#include <QQuickWindow>

#include <utility>

bool KTMainViewController::shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    // Only the lists are on the first frame: the side panels and the detail are embedded after it.
    const bool heldBack = identifier == QLatin1String("SegueToQueueMenu") || identifier == QLatin1String("SegueToMainMenu")
        || identifier == QLatin1String("SegueToDetails");
    if (heldBack && !firstFrameSeen)
        return false;
    return KTBaseViewController::shouldPerformSegueWithIdentifier(identifier, sender);
}

void KTMainViewController::firstFrameShown()
{
    firstFrameSeen = true;
    performHeldBackEmbeds();
    // Asked to open before the panel was embedded; it slides once it has its place and size.
    if (queueMenuWanted && _queue_menu_vc)
        _queue_menu_vc->showMenu(true);
    if (auto recipe = std::exchange(detailWanted, nullptr))
        showDetailViewForRecipe(recipe);
    if (!queueVisible && !queueUpdateTimed)
        queuePanelTimer.start();
}

void KTMainViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTBaseViewController *destination = segue.destinationViewController();
    const QString identifier = segue.identifier();
    if (identifier == QLatin1String("SegueToMainMenu")) {
        setMainMenu(qobject_cast<KTMainMenuViewController *>(destination));
    } else if (identifier == QLatin1String("SegueToQueueMenu")) {
        setQueueMenu(qobject_cast<KTMenuViewController *>(destination));
    } else if (identifier == QLatin1String("SegueToClass")) {
        if (auto *player = dynamic_cast<KTRecipePlayer *>(destination)) {
            player->setRecipe(_selectedRecipe);
            player->setStartStep(classStartStep);
        }
    } else if (identifier == QLatin1String("SegueToDetails")) {
        // On a phone the detail sits in a navigation stack of its own, as its first screen.
        KTBaseViewController *detail = destination;
        if (auto *stack = qobject_cast<KTMainNavController *>(destination); stack && !stack->viewControllers().isEmpty())
            detail = stack->viewControllers().constFirst();
        setRecipeDetail(detail);
    }
    KTBaseViewController::prepareForSegue(segue, sender);
}

void KTMainViewController::setMainMenu(KTMainMenuViewController *menu)
{
    _main_menu_vc = menu;
    if (!menu)
        return;
    // The menu hands its lists to its host, which it must know before it chooses its first entry.
    menu->setContainer(this);
    if (_main_menu_view)
        menu->anchor(KTView(_main_menu_view));
    if (_menu_button)
        menu->addHandle(_menu_button);
    // Embedded once the first frame is on screen, over the current menu the screen opened on;
    // whatever list was given since stays.
    menu->adoptSelectedIndexPath(std::nullopt);
}

void KTMainViewController::setQueueMenu(KTMenuViewController *menu)
{
    _queue_menu_vc = menu;
    if (!menu)
        return;
    menu->setContainer(this);
    if (_queue_menu_view)
        menu->anchor(KTView(_queue_menu_view));
}

void KTMainViewController::setRecipeDetail(KTBaseViewController *detail)
{
    auto *calls = dynamic_cast<KTRecipeDetail *>(detail);
    _recipe_detail_screen = calls ? detail : nullptr;
    _recipe_detail_vc = calls;
    if (!calls)
        return;
    calls->setBackBtn(_back_button);
    calls->setDelegate(this);
}

void KTMainViewController::showDetailView(bool show)
{
    if (show) {
        if (!_selected)
            return;
        _selected->pause();
        QQuickItem *picture = _selected->imageView() ? static_cast<QQuickItem *>(_selected->imageView()) : _selected.data();
        const QRectF frame = _recipe_detail_view ? picture->mapRectToItem(_recipe_detail_view, picture->boundingRect()) : QRectF();
        showDetailViewForRecipe(_selected->recipe(), frame);
        return;
    }
    if (!detailShowing || !_recipe_detail_screen)
        return;
    QPointer<KTMainViewController> guard(this);
    _recipe_detail_vc->hide([guard] {
        if (!guard)
            return;
        guard->setDetailShowing(false);
        if (guard->_recipe_detail_screen)
            guard->_recipe_detail_vc->setRecipe(nullptr);
        if (guard->_selected)
            guard->_selected->play();
    });
}

void KTMainViewController::showDetailViewForRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    showDetailViewForRecipe(recipe, QRectF());
}

void KTMainViewController::showDetailViewForRecipe(const std::shared_ptr<KTRecipe> &recipe, const QRectF &frame)
{
    if (!recipe || detailShowing)
        return;
    if (!_recipe_detail_screen) {
        if (!firstFrameSeen)
            detailWanted = recipe;
        return;
    }
    showMainMenu(false);
    _recipe_detail_vc->setRecipe(recipe);
    setDetailShowing(true);
    _recipe_detail_vc->showWithFrame(frame);
    // The moment the detail reaches the screen, for whoever times how fast a link opens.
    if (auto *shown = window(); shown && lcScreens().isDebugEnabled()) {
        connect(shown, &QQuickWindow::frameSwapped, this, [hrid = recipe->hrid().value_or(QString())] {
            qCDebug(lcScreens).noquote() << "recipe detail on screen:" << hrid;
        }, Qt::SingleShotConnection);
    }
}

void KTMainViewController::setDetailShowing(bool showing)
{
    if (showing == detailShowing)
        return;
    detailShowing = showing;
    emit detailViewShowingChanged();
}

void KTMainViewController::showRecipeClass(const std::shared_ptr<KTRecipe> &recipe)
{
    showRecipeClass(recipe, 0);
}

void KTMainViewController::showRecipeClass(const std::shared_ptr<KTRecipe> &recipe, int step)
{
    setSelectedRecipe(recipe);
    classStartStep = step;
    performSegueWithIdentifier(QStringLiteral("SegueToClass"), this);
    classStartStep = 0;
}

void KTMainViewController::setSelectedRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    if (recipe && _selectedRecipe && recipe->uuid() == _selectedRecipe->uuid())
        return;
    _selectedRecipe = recipe;
    const int index = indexOfRecipe(_featured, recipe);
    if (index >= 0)
        _setSelectedIndex(index, true);
}

void KTMainViewController::showMainMenu(bool show)
{
    if (_main_menu_vc)
        _main_menu_vc->showMenu(show);
    KTAnalytics::shared().tagEvent(QStringLiteral("MenuTap"));
}

void KTMainViewController::showQueueMenu(bool show)
{
    queueUpdateTimed = false;
    queueMenuWanted = show;
    if (show) {
        queuePanelTimer.stop();
        setQueueVisible(true);
        if (_queue_menu_vc)
            _queue_menu_vc->showMenu(true);
        return;
    }
    if (_queue_menu_vc)
        _queue_menu_vc->showMenu(false);
    queuePanelTimer.start();
}

void KTMainViewController::onClassesQueueUpdate()
{
    // The first update while hidden sets the delay; later ones leave it. A delay running for
    // another reason (the first frame, a hide) starts over, so the panel never comes in early.
    if (queueVisible || queueUpdateTimed)
        return;
    queueUpdateTimed = true;
    queuePanelTimer.start();
}

void KTMainViewController::setQueueVisible(bool visible)
{
    if (visible == queueVisible)
        return;
    queueVisible = visible;
    emit queueMenuVisibleChanged();
}

bool KTMainViewController::isMainMenuShowing() const
{
    return _main_menu_vc && _main_menu_vc->isShowing();
}

bool KTMainViewController::isQueueMenuShowing() const
{
    return queueVisible && _queue_menu_vc && _queue_menu_vc->isShowing();
}
