/*
 * Switches the main screen between the featured cards and a grid that serves both the library and
 * the downloads, and tracks whether the recipe catalogue is there. The menu calls setFeatured(),
 * setRecipes() or setDownloads(); until the screen first appears these only store their list, and
 * viewDidAppear() applies it. Notifications drive the rest: the end of a sync followed in the
 * Syncing state settles the catalogue state and reloads the list, and a storage change reloads the
 * downloads. The tables have this screen as their delegate, and queue updates are observed, only
 * between appearing and disappearing.
 */
#include "KTMainViewController.h"

#include "KTFeaturedRecipeViewCell.h"
#include "KTMainMenuViewController.h"
#include "presentation/KTNotificationObserver.h"
#include "presentation/KTTextField.h"
#include "core/KTDataManager.h"
#include "server/KTServerDataManager.h"
#include "server/KTStorageUsage.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "platform/KTLocalized.h"

#include <QQuickWindow>

#include <algorithm>

namespace {
const QString kQueueUpdateNotification = QStringLiteral("onClassesQueueUpdate");

// The grid's base item sizes; three rows fill the grid's height on either idiom.
constexpr QSizeF kPhoneGridItem(150, 128);
constexpr QSizeF kTabletGridItem(280, 200);

}

int KTMainViewController::queuedClasses()
{
    return KTServerDataManager::queueCount(KTAssetKind::ClassPackage);
}

int KTMainViewController::indexOfRecipe(const Recipes &list, const std::shared_ptr<KTRecipe> &recipe)
{
    // The shared pointers themselves are compared, so a recipe is found only as the same object,
    // not as another object with equal contents.
    return recipe ? int(list.indexOf(recipe)) : -1;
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
    connect(&queuePanelTimer, &QTimer::timeout, this, [this] {
        queueUpdateTimed = false;
        setQueueVisible(queuedClasses() > 0);
    });
    queueObserver = new KTNotificationObserver(this, kQueueUpdateNotification, [this](const KTNotification &) {
        onClassesQueueUpdate();
    });
    // This observer stays stopped until viewDidAppear(). The one for syncs below runs from the
    // start, so a sync that ends while the screen is hidden still updates the catalogue state.
    queueObserver->stop();
    syncObserver = new KTNotificationObserver(this, KTDataManager::kSyncStateNotification, [this](const KTNotification &) {
        syncStateChanged();
    });
    syncObserver->observe(nullptr);
    watchStepTimers();
    // Classes removed on the storage screen leave My Downloads when it is the list shown.
    (new KTNotificationObserver(this, KTStorageUsage::kChangedNotification, [this](const KTNotification &) {
        if (displayMode == Downloads)
            reloadLists();
    }))->observe(nullptr);
    // Read after observing, so a sync that ends meanwhile is still heard of.
    if (catalogue != Ready && KTDataManager::isSyncing())
        catalogue = Syncing;
}

KTMainViewController::~KTMainViewController()
{
    // The outlet setters and viewDidAppear() gave this object to the tables as data source and
    // delegate; both roles are taken back so that no table calls it once it is gone.
    for (KTTableView *table : {_featured_scroller.data(), _recipes_scroller.data()}) {
        if (table) {
            table->setDelegate(nullptr);
            table->setDataSource(nullptr);
        }
    }
}

bool KTMainViewController::hasCatalogue()
{
    // Either sign is enough: a recorded update with an empty library counts as a catalogue, and so
    // does a library with recipes but no recorded update.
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
        connect(table, &KTTableView::viewChanged, this, &KTMainViewController::watchFeaturedView);
    }
    watchFeaturedView();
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
    // The former box is disconnected first, so that its edits no longer reach
    // _onSearchBoxChange().
    if (_search_box)
        disconnect(_search_box, nullptr, this, nullptr);
    _search_box = box;
    if (box) {
        // A plain look: the search view draws the frame around it.
        auto *style = KTTextField::of(box);
        style->setBorderColor(Qt::transparent);
        style->setEdgeInsets({});
        // QQuickItem declares no textEdited signal, so the string form of connect is needed: it
        // looks the signal up by name on the actual item at run time.
        connect(box, SIGNAL(textEdited()), this, SLOT(_onSearchBoxChange()));
    }
    emit outletsChanged();
}

void KTMainViewController::setMenuButton(KTMenuHandle *button)
{
    if (button == _menu_button)
        return;
    _menu_button = button;
    // A button set while there is no menu is only remembered here.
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

// The insets follow the featured list's width, whichever list the table is given.
void KTMainViewController::watchFeaturedView()
{
    // The earlier connection is cut first, or a list the table no longer shows would go on calling
    // updateInset(). The call at the end runs even with no list, which brings the inset back to 0.
    disconnect(featuredWidthWatch);
    if (QQuickItem *list = _featured_scroller ? _featured_scroller->view() : nullptr)
        featuredWidthWatch = connect(list, &QQuickItem::widthChanged, this, &KTMainViewController::updateInset);
    updateInset();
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
    // While this is false, the setFeatured() call below only stores its list. A setter called
    // later but before the screen appears replaces it.
    _is_ready = false;
    // The screen opens on the current menu; the main menu, embedded after the first frame,
    // starts on that entry.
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
        // Only the first appearance gets here, since `_is_ready` is true afterwards, and the
        // single-shot connection ends after one frame.
        connect(window(), &QQuickWindow::frameSwapped, this, &KTMainViewController::firstFrameShown, Qt::SingleShotConnection);
    }
    // This must come before applyDeferredList(), whose setters would otherwise store the list
    // again instead of showing it.
    _is_ready = true;
    applyDeferredList();
}

void KTMainViewController::applyDeferredList()
{
    // All three slots are emptied before any setter runs. Each setter that stores its list clears
    // the other two slots, so at most one holds a list here: the one from the last call. On later
    // appearances the slots are empty and nothing changes.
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

// Lists

void KTMainViewController::setFeatured(const Recipes &list)
{
    if (!_is_ready) {
        _deffered_featured = list;
        _deffered_recipes.reset();
        _deffered_downloads.reset();
        return;
    }
    // isSharedWith() tests whether both lists use the same data, so handing over the list already
    // shown costs nothing. Empty lists are left out of the test because two default-made ones also
    // count as shared, and an empty list must still set the mode and the "No Classes" title.
    if (!list.isEmpty() && list.isSharedWith(_featured))
        return;
    const int i = _selected ? indexOfRecipe(_featured, _selected->recipe()) : -1;
    // The selected card is left alone when the new list is as long as the old one and has the same
    // recipe object in its place. With card 2 of 5 selected, such a list keeps the selection and
    // the scroll position, and cards 1 and 3 are given their new recipes. With card 0 selected,
    // the neighbour -1 is skipped.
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
    // The grid is emptied even when the selected card is kept, so this step has to come before the
    // early return.
    _recipes = {};
    _filtered_recipes = {};
    if (_recipes_scroller)
        _recipes_scroller->reloadData();
    if (keep)
        return;
    // From here on the list counts as a new one: the selection and any pending one are dropped and
    // the cards start again from the first.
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
    // This is read before `_recipes` is overwritten; after the assignment the two lists would
    // share their data and any list with recipes would pass for the same one.
    const bool sameList = !list.isEmpty() && list.isSharedWith(_recipes);
    _recipes = list;
    // A new list starts unfiltered, which drops the result of an earlier search, while `_recipes`
    // keeps the full list.
    _filtered_recipes = list;
    emit gridEmptyTextChanged();
    _setSelectedCell(nullptr, false);
    pendingSelection = -1;
    setMode(Library);
    clearSearchBox();
    // With `_featured` emptied, a later setFeatured() with the same cards no longer finds its list
    // shared, so it goes through and switches the screen back.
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
    // setRecipes() does the grid's work but also sets the mode to Library, so Downloads has to be
    // set after it, or the grid would carry the library's title. Listeners to modeChanged
    // therefore see Library in between, even when the downloads were already shown.
    setRecipes(list);
    setMode(Downloads);
    resignSearchBox();
    emit gridEmptyTextChanged();
}

void KTMainViewController::reloadKeepingOffset(KTTableView *table)
{
    // The offset is read before the reload and held to the new maximum after it. From 900, with a
    // list that now ends at 600, the grid comes to rest at 600; from 300 it stays where it was.
    const QPointF offset = table->contentOffset();
    table->reloadData();
    const QPointF farthest = table->maximumContentOffset();
    table->setContentOffset(QPointF(std::min(offset.x(), farthest.x()), std::min(offset.y(), farthest.y())));
}

void KTMainViewController::reload()
{
    // A reload during this screen's own sync leaves it syncing, unless the catalogue is in.
    const bool loaded = hasCatalogue();
    // Outside a sync, a reload that finds no catalogue is taken as a failed load and shows
    // Unreachable.
    if (catalogue != Syncing || loaded)
        setCatalogueState(loaded ? Ready : Unreachable);
    reloadLists();
}

void KTMainViewController::reloadLists()
{
    if (_main_menu_vc) {
        // The menu answers by calling one of this screen's setters with its chosen entry's list.
        // It goes first because the mode alone cannot tell the current menu from the previous one:
        // both are Featured, and showStandaloneList() would load the current week for either.
        _main_menu_vc->reload();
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
    // A library with no recipes gives no text here; the no-matches text is for one that has
    // recipes of which a search has left none.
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

// Catalogue state

void KTMainViewController::_onTryAgainPress()
{
    if (catalogue == Syncing)
        return;
    // The state is set before the sync starts, because syncStateChanged() ignores the end of a
    // sync unless the state is Syncing. It also makes a second press return at the check above.
    setCatalogueState(Syncing);
    // Its end arrives as the sync state's notification, like that of a sync the delegate runs.
    KTDataManager::updateData(nullptr);
}

// Read afresh rather than from the notification: overlapping syncs may post out of order.
void KTMainViewController::syncStateChanged()
{
    if (KTDataManager::isSyncing()) {
        // A sync that runs while the catalogue is already there leaves the state at Ready, so the
        // recipes on screen do not give way to a syncing message.
        if (catalogue != Ready)
            setCatalogueState(Syncing);
        return;
    }
    // The end of a sync that ran under Ready stops here without touching the lists; reload() is
    // the way to refresh them then. A repeated notification stops here too, as the first one has
    // already left Syncing.
    if (catalogue != Syncing)
        return;
    // The outcome is judged by what is there now: any catalogue means Ready, none means
    // Unreachable. The state is settled before the lists are set again.
    setCatalogueState(hasCatalogue() ? Ready : Unreachable);
    reloadLists();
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
    // The cases name each state and there is no default, so a compiler that checks enum switches
    // can point out a new state without a text. Ready leaves the switch and gets the empty text.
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
    // The cases match those in stateTitle(), so a state has both a title and a message or, for
    // Ready, neither; a new state needs an entry in both.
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
