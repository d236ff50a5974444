#include "KTMainViewController.h"

#include "KTFeaturedRecipeViewCell.h"
#include "KTMainMenu.h"
#include "KTRecipeDetail.h"
#include "KTRecipePlayer.h"
#include "KTRecipeViewCell.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTMenuHandle.h"
#include "presentation/KTMenuViewController.h"
#include "presentation/KTNotificationObserver.h"
#include "presentation/KTStoryboardSegue.h"
#include "presentation/KTTextField.h"
#include "core/KTDataManager.h"
#include "server/KTServerDataManager.h"
#include "model/KTRecipe.h"
#include "utilities/KTStringExtras.h"
#include "platform/KTAnalytics.h"
#include "platform/KTDispatch.h"
#include "platform/KTIdiom.h"
#include "platform/KTLocalized.h"

#include <QQuickWindow>

#include <algorithm>

namespace {
const QString kQueueUpdateNotification = QStringLiteral("onClassesQueueUpdate");

// The grid's base item sizes; three rows fill the grid's height on either idiom.
constexpr QSizeF kPhoneGridItem(150, 128);
constexpr QSizeF kTabletGridItem(300, 196);

int queuedClasses()
{
    return KTServerDataManager::queueCount(KTAssetKind::ClassPackage);
}

int indexOfRecipe(const KTMainViewController::Recipes &list, const std::shared_ptr<KTRecipe> &recipe)
{
    return recipe ? int(list.indexOf(recipe)) : -1;
}
}

KTMainViewController::KTMainViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
    , math(KTFeaturedScrollMath::forIdiom(KTDeviceIdiom::current() == KTIdiom::Tablet))
    , tablet(KTDeviceIdiom::current() == KTIdiom::Tablet)
    , catalogue(hasCatalogue() ? Ready : NotLoaded)
{
    queuePanelTimer.setSingleShot(true);
    queuePanelTimer.setInterval(kQueuePanelDelayMs);
    // Whether the panel shows is read when the timer fires, so a class queued and cancelled
    // within the delay leaves no empty panel behind.
    connect(&queuePanelTimer, &QTimer::timeout, this, [this] { setQueueVisible(queuedClasses() > 0); });
    queueObserver = new KTNotificationObserver(this, kQueueUpdateNotification, [this](const KTNotification &) {
        onClassesQueueUpdate();
    });
    queueObserver->stop();
}

KTMainViewController::~KTMainViewController()
{
    for (KTTableView *table : {_featured_scroller.data(), _recipes_scroller.data()}) {
        if (table) {
            table->setDelegate(nullptr);
            table->setDataSource(nullptr);
        }
    }
}

bool KTMainViewController::hasCatalogue()
{
    return KTDataManager::lastUpdated().has_value() || !KTRecipe::libraryIsEmpty();
}

// Outlets

void KTMainViewController::setFeaturedScroller(KTTableView *table)
{
    if (table == _featured_scroller)
        return;
    _featured_scroller = table;
    if (table) {
        table->setDataSource(this);
        connect(table, &KTTableView::viewChanged, this, &KTMainViewController::updateInset);
        if (table->view())
            connect(table->view(), &QQuickItem::widthChanged, this, &KTMainViewController::updateInset);
    }
    updateInset();
    emit outletsChanged();
}

void KTMainViewController::setRecipesScroller(KTTableView *table)
{
    if (table == _recipes_scroller)
        return;
    _recipes_scroller = table;
    if (table)
        table->setDataSource(this);
    emit outletsChanged();
}

void KTMainViewController::setSearchBox(QQuickItem *box)
{
    if (box == _search_box)
        return;
    if (_search_box)
        disconnect(_search_box, nullptr, this, nullptr);
    _search_box = box;
    if (box) {
        // A plain look: the search view draws the frame around it.
        auto *style = KTTextField::of(box);
        style->setBorderColor(Qt::transparent);
        style->setEdgeInsets({});
        connect(box, SIGNAL(textEdited()), this, SLOT(_onSearchBoxChange()));
    }
    emit outletsChanged();
}

void KTMainViewController::setMenuButton(KTMenuHandle *button)
{
    if (button == _menu_button)
        return;
    _menu_button = button;
    if (button && _main_menu_vc)
        _main_menu_vc->addHandle(button);
    emit outletsChanged();
}

void KTMainViewController::setRecipeDetailView(QQuickItem *container)
{
    if (container == _recipe_detail_view)
        return;
    _recipe_detail_view = container;
    emit outletsChanged();
}

void KTMainViewController::updateInset()
{
    QQuickItem *list = _featured_scroller ? _featured_scroller->view() : nullptr;
    const int inset = list ? math.sectionInset(list->width()) : 0;
    if (inset == _inset)
        return;
    _inset = inset;
    emit featuredInsetChanged();
}

// Lifecycle

void KTMainViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    if (_featured_scroller && _featured_scroller->view())
        _featured_scroller->view()->setProperty("flickDeceleration", 5000);
    _ignore_scroll = false;
    _is_ready = false;
    // Without a main menu to choose a list, the screen opens on the current menu.
    if (!_main_menu_vc)
        setFeatured(KTRecipe::currentWeek());
}

void KTMainViewController::viewDidAppear(bool animated)
{
    KTBaseViewController::viewDidAppear(animated);
    for (KTTableView *table : {_featured_scroller.data(), _recipes_scroller.data()}) {
        if (table)
            table->setDelegate(this);
    }
    queueObserver->observe(nullptr);
    // A queue restored from the last run shows its handle too; the queue is read only once
    // the first frame is on screen, which is when the launch restores it.
    if (!_is_ready && window()) {
        connect(window(), &QQuickWindow::frameSwapped, this, [this] {
            if (!queueVisible)
                queuePanelTimer.start();
        }, Qt::SingleShotConnection);
    }
    _is_ready = true;
    applyDeferredList();
}

void KTMainViewController::applyDeferredList()
{
    const auto downloadsList = std::exchange(_deffered_downloads, std::nullopt);
    const auto featuredList = std::exchange(_deffered_featured, std::nullopt);
    const auto recipesList = std::exchange(_deffered_recipes, std::nullopt);
    if (downloadsList)
        setDownloads(*downloadsList);
    if (featuredList)
        setFeatured(*featuredList);
    if (recipesList)
        setRecipes(*recipesList);
}

void KTMainViewController::viewWillDisappear(bool animated)
{
    KTBaseViewController::viewWillDisappear(animated);
    for (KTTableView *table : {_featured_scroller.data(), _recipes_scroller.data()}) {
        if (table)
            table->setDelegate(nullptr);
    }
    clearSearchBox();
    queueObserver->stop();
    if (_selected)
        _selected->pause();
}

void KTMainViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTBaseViewController *destination = segue.destinationViewController();
    const QString identifier = segue.identifier();
    if (identifier == QLatin1String("SegueToMainMenu")) {
        setMainMenu(qobject_cast<KTMenuViewController *>(destination));
    } else if (identifier == QLatin1String("SegueToQueueMenu")) {
        setQueueMenu(qobject_cast<KTMenuViewController *>(destination));
    } else if (identifier == QLatin1String("SegueToClass")) {
        if (auto *player = dynamic_cast<KTRecipePlayer *>(destination))
            player->setRecipe(_selectedRecipe);
    } else if (identifier == QLatin1String("SegueToDetails")) {
        // On a phone the detail sits in a navigation stack of its own, as its first screen.
        KTBaseViewController *detail = destination;
        if (auto *stack = qobject_cast<KTMainNavController *>(destination); stack && !stack->viewControllers().isEmpty())
            detail = stack->viewControllers().constFirst();
        setRecipeDetail(detail);
    }
    KTBaseViewController::prepareForSegue(segue, sender);
}

void KTMainViewController::setMainMenu(KTMenuViewController *menu)
{
    _main_menu_vc = menu;
    if (!menu)
        return;
    if (_main_menu_view)
        menu->anchor(KTView(_main_menu_view));
    if (_menu_button)
        menu->addHandle(_menu_button);
    if (auto *entries = dynamic_cast<KTMainMenu *>(menu))
        entries->setSelectedIndexPath({});
}

void KTMainViewController::setQueueMenu(KTMenuViewController *menu)
{
    _queue_menu_vc = menu;
    if (!menu)
        return;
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

// Lists

void KTMainViewController::setFeatured(const Recipes &list)
{
    if (!_is_ready) {
        _deffered_featured = list;
        _deffered_recipes.reset();
        _deffered_downloads.reset();
        return;
    }
    if (!list.isEmpty() && list.isSharedWith(_featured))
        return;
    const int i = _selected ? indexOfRecipe(_featured, _selected->recipe()) : -1;
    const bool keep = i >= 0 && !list.isEmpty() && list.size() == _featured.size() && list.at(i) == _featured.at(i);
    if (keep) {
        for (int neighbour : {i - 1, i + 1}) {
            if (neighbour < 0 || neighbour >= list.size())
                continue;
            if (auto *cell = featuredCellAt(neighbour))
                cell->setRecipe(list.at(neighbour));
        }
    }
    _featured = list;
    setMode(Featured);
    resignSearchBox();
    _recipes = {};
    _filtered_recipes = {};
    if (_recipes_scroller)
        _recipes_scroller->reloadData();
    if (keep)
        return;
    setFeaturedTitle(list.isEmpty() ? KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "No Classes")) : QString());
    _setSelectedCell(nullptr, false);
    pendingSelection = -1;
    if (_featured_scroller) {
        _featured_scroller->setContentOffset(QPointF());
        _featured_scroller->reloadData();
    }
    _offset = QPointF();
}

void KTMainViewController::setRecipes(const Recipes &list)
{
    if (!_is_ready) {
        _deffered_recipes = list;
        _deffered_featured.reset();
        _deffered_downloads.reset();
        return;
    }
    const bool sameList = !list.isEmpty() && list.isSharedWith(_recipes);
    _recipes = list;
    _filtered_recipes = list;
    emit gridEmptyTextChanged();
    _setSelectedCell(nullptr, false);
    pendingSelection = -1;
    setMode(Library);
    clearSearchBox();
    _featured = {};
    if (_featured_scroller)
        _featured_scroller->reloadData();
    if (!_recipes_scroller)
        return;
    // The same list keeps its place, but the grid still hears of it: a search may have
    // narrowed what it showed.
    if (sameList) {
        reloadKeepingOffset(_recipes_scroller);
        return;
    }
    _recipes_scroller->setContentOffset(QPointF());
    _recipes_scroller->reloadData();
}

void KTMainViewController::setDownloads(const Recipes &list)
{
    if (!_is_ready) {
        _deffered_downloads = list;
        _deffered_featured.reset();
        _deffered_recipes.reset();
        return;
    }
    _downloads = list;
    setRecipes(list);
    setMode(Downloads);
    resignSearchBox();
    emit gridEmptyTextChanged();
}

void KTMainViewController::reloadKeepingOffset(KTTableView *table)
{
    const QPointF offset = table->contentOffset();
    table->reloadData();
    const QPointF farthest = table->maximumContentOffset();
    table->setContentOffset(QPointF(std::min(offset.x(), farthest.x()), std::min(offset.y(), farthest.y())));
}

void KTMainViewController::reload()
{
    if (catalogue != Syncing || hasCatalogue())
        setCatalogueState(hasCatalogue() ? Ready : Unreachable);
    if (auto *entries = dynamic_cast<KTMainMenu *>(_main_menu_vc.data())) {
        entries->reload();
        return;
    }
    showStandaloneList(displayMode);
}

void KTMainViewController::showStandaloneList(Mode listMode)
{
    switch (listMode) {
    case Featured:
        setFeatured(KTRecipe::currentWeek());
        return;
    case Library:
        setRecipes(KTRecipe::all());
        return;
    case Downloads:
        setDownloads(KTRecipe::downloadedRecipes());
        return;
    }
}

void KTMainViewController::setMode(Mode newMode)
{
    if (newMode == displayMode)
        return;
    displayMode = newMode;
    emit modeChanged();
    emit gridEmptyTextChanged();
}

QString KTMainViewController::recipesTitle() const
{
    return displayMode == Downloads ? KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "My Downloads"))
                                    : KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Class Library"));
}

QString KTMainViewController::gridEmptyText() const
{
    if (displayMode == Featured || !_filtered_recipes.isEmpty())
        return {};
    if (displayMode == Downloads)
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_NO_DOWNLOADS"));
    return _recipes.isEmpty() ? QString() : KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_NO_MATCHES"));
}

void KTMainViewController::setFeaturedTitle(const QString &title)
{
    if (title == _featured_title)
        return;
    _featured_title = title;
    emit featuredTitleChanged();
}

QSizeF KTMainViewController::recipeItemSize() const
{
    return tablet ? kTabletGridItem : kPhoneGridItem;
}

QSizeF KTMainViewController::recipeItemSizeAt(int index) const
{
    return KTFeaturedScrollMath::gridItemSize(index, recipeItemSize(), tablet);
}

// Data source and delegate

int KTMainViewController::numberOfRowsInSection(KTTableView *tableView, int)
{
    if (tableView == _featured_scroller)
        return int(_featured.size());
    if (tableView == _recipes_scroller)
        return int(_filtered_recipes.size());
    return 0;
}

void KTMainViewController::cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    const int n = indexPath.row;
    if (tableView == _featured_scroller && n < _featured.size()) {
        auto *card = qobject_cast<KTFeaturedRecipeViewCell *>(cell);
        if (!card)
            return;
        card->setRecipe(_featured.at(n));
        card->setIndex(n);
        card->setActive(card == _selected);
        if (!_selected && n == (pendingSelection >= 0 ? pendingSelection : 0)) {
            pendingSelection = -1;
            _setSelectedCell(card, n == 0);
        }
        return;
    }
    if (tableView == _recipes_scroller && n < _filtered_recipes.size()) {
        auto *card = qobject_cast<KTRecipeViewCell *>(cell);
        if (!card)
            return;
        card->setRecipe(_filtered_recipes.at(n));
        card->setIndex(n);
        card->setWidth(recipeItemSizeAt(n).width());
    }
}

KTFeaturedRecipeViewCell *KTMainViewController::featuredCellAt(int index) const
{
    if (!_featured_scroller)
        return nullptr;
    return qobject_cast<KTFeaturedRecipeViewCell *>(_featured_scroller->cellForRowAtIndexPath({0, index}));
}

KTRecipeViewCell *KTMainViewController::recipeCellAt(int index) const
{
    if (!_recipes_scroller)
        return nullptr;
    return qobject_cast<KTRecipeViewCell *>(_recipes_scroller->cellForRowAtIndexPath({0, index}));
}

KTFeaturedRecipeViewCell *KTMainViewController::selectedCell() const
{
    return _selected;
}

int KTMainViewController::selectedIndex() const
{
    return _selected ? _selected->row() : -1;
}

void KTMainViewController::_setSelectedCell(KTFeaturedRecipeViewCell *cell, bool scroll)
{
    if (cell != _selected) {
        if (_selected)
            _selected->setActive(false);
        _selected = cell;
        if (cell)
            cell->setActive(true);
        const auto recipe = cell ? cell->recipe() : nullptr;
        setFeaturedTitle(recipe ? recipe->name().value_or(QString()) : QString());
    }
    // No card, no place to scroll to: the list stays where it is.
    if (!scroll || !cell)
        return;
    // From the card's place in the list rather than its frame, which a reused cell may not
    // have yet.
    const int index = cell->row();
    scrollFeaturedTo(KTFeaturedScrollMath::centringOffset(_inset + index * featuredCardWidth(), featuredCardWidth(),
                                                          _featured_scroller ? _featured_scroller->view()->width() : 0));
}

void KTMainViewController::_setSelectedIndex(int index, bool scroll)
{
    if (auto *cell = featuredCellAt(index)) {
        _setSelectedCell(cell, scroll);
        return;
    }
    _setSelectedCell(nullptr, false);
    if (!scroll || index < 0 || index >= _featured.size() || !_featured_scroller)
        return;
    // Off screen: scroll to where the card will be, and select it once it is laid out there.
    pendingSelection = index;
    const qreal width = _featured_scroller->view()->width();
    scrollFeaturedTo(KTFeaturedScrollMath::centringOffset(_inset + index * featuredCardWidth(), featuredCardWidth(), width),
                     [this, index] {
                         if (pendingSelection != index)
                             return;
                         if (auto *cell = featuredCellAt(index)) {
                             pendingSelection = -1;
                             _setSelectedCell(cell, false);
                         }
                     });
}

void KTMainViewController::scrollFeaturedTo(qreal x, std::function<void()> done)
{
    if (!_featured_scroller)
        return;
    const qreal target = std::min(x, _featured_scroller->maximumContentOffset().x());
    if (qFuzzyCompare(1 + target, 1 + _featured_scroller->contentOffset().x())) {
        if (done)
            done();
        return;
    }
    // The screen's own move: the scroll callbacks do not track it.
    _ignore_scroll = true;
    QPointer<KTMainViewController> guard(this);
    _featured_scroller->animateContentOffset(QPointF(target, 0), kScrollSeconds, QEasingCurve::Linear,
                                             [guard, done = std::move(done)] {
                                                 if (!guard)
                                                     return;
                                                 guard->_ignore_scroll = false;
                                                 guard->_offset = guard->_featured_scroller->contentOffset();
                                                 if (done)
                                                     done();
                                             });
}

void KTMainViewController::scrollViewDidScroll(KTTableView *tableView)
{
    if (tableView == _recipes_scroller) {
        resignSearchBox();
        return;
    }
    if (tableView != _featured_scroller || _ignore_scroll || _featured.isEmpty())
        return;
    const QPointF offset = tableView->contentOffset();
    const int index = math.trackedIndex(offset.x(), _offset.x(), tableView->view()->width(), int(_featured.size()));
    _setSelectedIndex(index, false);
    _offset = offset;
}

void KTMainViewController::scrollViewWillBeginDragging(KTTableView *tableView)
{
    if (tableView != _featured_scroller)
        return;
    // A drag takes over from a scroll the screen started.
    _ignore_scroll = false;
    pendingSelection = -1;
    showMainMenu(false);
    _scroll_starting_index = _selected ? _selected->row() : 0;
}

void KTMainViewController::scrollViewWillEndDragging(KTTableView *tableView, QPointF velocity, QPointF *targetContentOffset)
{
    if (tableView != _featured_scroller || _ignore_scroll || _featured.isEmpty())
        return;
    const int count = int(_featured.size());
    const int s = _scroll_starting_index;
    const int t = KTFeaturedScrollMath::flickTargetIndex(velocity.x(), s, selectedIndex(),
                                                         _selected ? indexOfRecipe(_featured, _selected->recipe()) : -1, count);
    const QPointF target(math.cardOffset(t, count, _inset, tableView->view()->width(), tableView->contentSize().width()), 0);
    if (t != s) {
        *targetContentOffset = target;
        return;
    }
    // Back to the card the drag began on: stop at once, then slide there.
    *targetContentOffset = tableView->contentOffset();
    tableView->animateContentOffset(target, kScrollSeconds, QEasingCurve::InOutQuad);
}

void KTMainViewController::didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath)
{
    if (tableView == _featured_scroller) {
        if (_selected && indexPath.row == _selected->row())
            showDetailView(true);
        else
            _setSelectedIndex(indexPath.row, true);
        return;
    }
    if (tableView != _recipes_scroller || indexPath.row >= _filtered_recipes.size())
        return;
    QRectF frame;
    if (auto *cell = recipeCellAt(indexPath.row); cell && _recipe_detail_view)
        frame = cell->mapRectToItem(_recipe_detail_view, cell->boundingRect());
    // The list, not the cell: a cell refreshed in place may still show an earlier result.
    showDetailViewForRecipe(_filtered_recipes.at(indexPath.row), frame);
    resignSearchBox();
}

// Detail, player and panels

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
    if (!recipe || detailShowing || !_recipe_detail_screen)
        return;
    showMainMenu(false);
    _recipe_detail_vc->setRecipe(recipe);
    setDetailShowing(true);
    _recipe_detail_vc->showWithFrame(frame);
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
    setSelectedRecipe(recipe);
    performSegueWithIdentifier(QStringLiteral("SegueToClass"), this);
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
    if (!queueVisible && !queuePanelTimer.isActive())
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

// Search

QString KTMainViewController::searchText() const
{
    return _search_box ? _search_box->property("text").toString() : QString();
}

void KTMainViewController::clearSearchBox()
{
    // A text set from code is no edit: textEdited stays quiet.
    if (_search_box && !searchText().isEmpty())
        _search_box->setProperty("text", QString());
}

void KTMainViewController::resignSearchBox()
{
    if (_search_box && _search_box->hasActiveFocus())
        _search_box->setFocus(false);
}

void KTMainViewController::_onSearchButtonPress()
{
    const bool libraryShown = displayMode == Library;
    clearSearchBox();
    if (auto *entries = dynamic_cast<KTMainMenu *>(_main_menu_vc.data()))
        entries->setSelectedIndexPath({0, kLibraryMenuRow});
    else if (!libraryShown)
        showStandaloneList(Library);
    // The library already shown is not set again, so a narrowed grid is widened here.
    if (libraryShown)
        _onSearchClearPress(false);
    emit modeChanged();
    emit searchFocusRequested();
}

void KTMainViewController::_onSearchClearPress(bool fromButton)
{
    if (fromButton && searchText().isEmpty())
        return;
    clearSearchBox();
    _filtered_recipes = _recipes;
    emit gridEmptyTextChanged();
    if (_recipes_scroller)
        _recipes_scroller->reloadSection(0);
}

void KTMainViewController::_onSearchBoxChange()
{
    const QString text = searchText();
    if (KTStringExtras::trimmedString(text).isEmpty()) {
        _onSearchClearPress(false);
        return;
    }
    QPointer<KTMainViewController> guard(this);
    KTDataManager::recipeKeywordSearch(text, [guard, text](const Recipes &results) {
        KTDispatch::mainAsync([guard, text, results] {
            if (guard)
                guard->applySearchResults(text, results);
        });
    });
}

void KTMainViewController::applySearchResults(const QString &text, const Recipes &results)
{
    // An answer for a text the box no longer holds, or for a library no longer shown, is stale.
    if (displayMode != Library || searchText() != text)
        return;
    const qsizetype oldCount = _filtered_recipes.size();
    _filtered_recipes = results;
    emit gridEmptyTextChanged();
    if (!_recipes_scroller)
        return;
    _recipes_scroller->setContentOffset(QPointF());
    if (results.size() != oldCount) {
        _recipes_scroller->reloadSection(0);
        return;
    }
    // The same number of results: no reload, so every cell the grid holds is refreshed.
    for (int n = int(results.size()) - 1; n >= 0; --n) {
        if (auto *cell = recipeCellAt(n))
            cell->setRecipe(results.at(n));
    }
}

// Catalogue state

void KTMainViewController::_onTryAgainPress()
{
    if (catalogue == Syncing)
        return;
    setCatalogueState(Syncing);
    QPointer<KTMainViewController> guard(this);
    KTDataManager::updateData([guard] {
        KTDispatch::mainAsync([guard] {
            if (!guard)
                return;
            guard->setCatalogueState(hasCatalogue() ? Ready : Unreachable);
            guard->reload();
        });
    });
}

void KTMainViewController::setCatalogueState(CatalogueState state)
{
    if (state == catalogue)
        return;
    catalogue = state;
    emit catalogueStateChanged();
}

QString KTMainViewController::stateTitle() const
{
    switch (catalogue) {
    case NotLoaded:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_NOT_LOADED_TITLE"));
    case Syncing:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_SYNCING_TITLE"));
    case Unreachable:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_UNREACHABLE_TITLE"));
    case Ready:
        break;
    }
    return {};
}

QString KTMainViewController::stateMessage() const
{
    switch (catalogue) {
    case NotLoaded:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_NOT_LOADED_MESSAGE"));
    case Syncing:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_SYNCING_MESSAGE"));
    case Unreachable:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_UNREACHABLE_MESSAGE"));
    case Ready:
        break;
    }
    return {};
}
