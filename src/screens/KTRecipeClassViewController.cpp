// The class player's life on screen: its recipe, loading (the phone's quarter turn), appearing
// and leaving, the device turned upright, and its side panels.
#include "KTRecipeClassViewController.h"

#include "KTStepByStepCell.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTAnalytics.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTIdiom.h"
#include "platform/KTLogging.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTNotificationObserver.h"
#include "presentation/KTStoryboardSegue.h"


namespace {
// A rectangle as the log has always shown it: {{x, y}, {width, height}}.
QString rectText(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

const QString kStepsSegue = QStringLiteral("SegueToSteps");
const QString kIngredientsSegue = QStringLiteral("SegueToIngredients");
}

KTRecipeClassViewController::KTRecipeClassViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
    , math(KTClassPagingMath::forIdiom(KTDeviceIdiom::current() == KTIdiom::Tablet))
    , tablet(KTDeviceIdiom::current() == KTIdiom::Tablet)
    , rotationObserver(new KTNotificationObserver(this, KTDeviceOrientation::didChangeNotification,
                                                  [this](const KTNotification &) { _onViewRotate(); }))
{
    connect(this, &KTRecipeClassViewController::currentStepChanged, this, &KTRecipeClassViewController::recordStepReached);
}

KTRecipeClassViewController::~KTRecipeClassViewController()
{
    rotationObserver->stop();
    if (_steps_view) {
        _steps_view->setDataSource(nullptr);
        _steps_view->setDelegate(nullptr);
    }
}

void KTRecipeClassViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    if (recipe == _recipe)
        return;
    _recipe = recipe;
    _steps = recipe ? recipe->orderedSteps() : QList<std::shared_ptr<KTRecipeStep>>();
    // The pages of another class: nothing of the old one goes on playing.
    if (_current)
        _current->setActive(false);
    _current = nullptr;
    emit recipeChanged();
    if (_steps_view && isViewLoaded())
        _steps_view->reloadData();
    if (_steps_menu_controller)
        _steps_menu_controller->setRecipe(recipe);
    if (_ingredients_menu_controller)
        _ingredients_menu_controller->setRecipe(recipe);
}

QString KTRecipeClassViewController::recipeName() const
{
    return _recipe ? _recipe->name().value_or(QString()) : QString();
}

void KTRecipeClassViewController::setStepsView(KTTableView *table)
{
    if (table == _steps_view)
        return;
    if (_steps_view) {
        _steps_view->setDataSource(nullptr);
        _steps_view->setDelegate(nullptr);
    }
    _steps_view = table;
    emit outletsChanged();
}

void KTRecipeClassViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    _scroll_starting_index = -1;
    if (_steps_view) {
        _steps_view->setDataSource(this);
        _steps_view->setDelegate(this);
        if (QQuickItem *pages = _steps_view->view())
            pages->setProperty("flickDeceleration", kFastDeceleration);
        _steps_view->reloadData();
    }
    // Landscape on a phone: the stage a quarter turn anticlockwise. The panels measure their
    // parent through that turn, so its 568-point width is their height.
    if (!tablet && _stage_view)
        KTView(_stage_view).setRotation(KTView(_stage_view).rotation() - 90);
}

void KTRecipeClassViewController::viewWillAppear(bool animated)
{
    if (_steps_view)
        _steps_view->setDelegate(this);
    qCInfo(lcScreens).noquote() << QStringLiteral("ANCHOR %1").arg(rectText(KTView(_steps_menu_view).frame()));
    if (_steps_menu_controller && _steps_menu_view)
        _steps_menu_controller->anchor(KTView(_steps_menu_view));
    KTAnalytics::shared().tagEvent(QStringLiteral("StartClass"));
    KTBaseViewController::viewWillAppear(animated);
    if (!tablet)
        rotationObserver->observe(nullptr);
}

void KTRecipeClassViewController::viewDidAppear(bool animated)
{
    KTBaseViewController::viewDidAppear(animated);
    showStartStep();
    playCurrent();
    showCookMode();
}

void KTRecipeClassViewController::viewWillDisappear(bool animated)
{
    if (_steps_view)
        _steps_view->setDelegate(nullptr);
    rotationObserver->stop();
    // Nothing of the class is heard once the player has gone.
    if (_current)
        _current->pause();
    setClassPlaying(false);
    hideCookMode();
    KTBaseViewController::viewWillDisappear(animated);
}

void KTRecipeClassViewController::_onViewRotate()
{
    if (KTDeviceOrientation::current() == Qt::PortraitOrientation)
        closeView();
}

void KTRecipeClassViewController::closeView()
{
    KTMainNavController *navigation = navigationController();
    // Only while it is the screen on top: a late rotation must not pop another screen.
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
}

void KTRecipeClassViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTBaseViewController::prepareForSegue(segue, sender);
    const bool steps = segue.identifier() == kStepsSegue;
    if (!steps && segue.identifier() != kIngredientsSegue)
        return;
    auto *panel = qobject_cast<KTRecipeMenuViewController *>(segue.destinationViewController());
    if (!panel)
        return;
    if (steps)
        _steps_menu_controller = qobject_cast<KTRecipeStepsMenuViewController *>(panel);
    else
        _ingredients_menu_controller = panel;
    panel->setContainer(this);
    panel->setCloseOnMiss(true);
    panel->setDirection(steps ? KTMenuViewController::RightEdge : KTMenuViewController::LeftEdge);
    panel->setRecipe(_recipe);
    if (QQuickItem *place = steps ? _steps_menu_view.data() : _ingredients_menu_view.data())
        panel->anchor(KTView(place));
}
