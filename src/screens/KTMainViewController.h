#pragma once

#include "KTFeaturedScrollMath.h"
#include "KTMainMenuDelegate.h"
#include "KTMainMenuViewController.h"
#include "KTQueueMenuDelegate.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTMenuHandle.h"
#include "presentation/KTMenuViewController.h"
#include "presentation/KTTableView.h"
#include "app/KTRootNavigation.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class KTFeaturedRecipeViewCell;
class KTNotificationObserver;
class KTRecipe;
class KTRecipeDetail;
class KTRecipeViewCell;

// The home screen: the current or previous weekly menu as a horizontal list of large cards
// (the centred one selected and enlarged), or the class library (with its keyword search) or
// the downloads as a horizontal grid; it hosts the main menu, the download queue panel and the
// recipe detail, and opens the class player. Before the catalogue is on the device it says so
// and offers to load it.
class KTMainViewController : public KTBaseViewController,
                             public KTMainScreen,
                             public KTTableViewDataSource,
                             public KTTableViewDelegate,
                             public KTMainMenuDelegate,
                             public KTQueueMenuDelegate
{
    Q_OBJECT
    QML_ELEMENT
    // Outlets the scene assigns.
    Q_PROPERTY(KTTableView *featuredScroller READ featuredScroller WRITE setFeaturedScroller NOTIFY outletsChanged)
    Q_PROPERTY(KTTableView *recipesScroller READ recipesScroller WRITE setRecipesScroller NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *searchBox READ searchBox WRITE setSearchBox NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *backButton MEMBER _back_button NOTIFY outletsChanged)
    Q_PROPERTY(KTMenuHandle *menuButton READ menuButton WRITE setMenuButton NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *mainMenuView MEMBER _main_menu_view NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *queueMenuView MEMBER _queue_menu_view NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *recipeDetailView READ recipeDetailView WRITE setRecipeDetailView NOTIFY outletsChanged)
    // What the scene shows.
    Q_PROPERTY(QString featuredTitle READ featuredTitle NOTIFY featuredTitleChanged)
    Q_PROPERTY(QString recipesTitle READ recipesTitle NOTIFY modeChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool searchViewVisible READ searchViewVisible NOTIFY modeChanged)
    Q_PROPERTY(int featuredInset READ featuredInset NOTIFY featuredInsetChanged)
    Q_PROPERTY(int featuredCardWidth READ featuredCardWidth CONSTANT)
    Q_PROPERTY(QSizeF recipeItemSize READ recipeItemSize CONSTANT)
    Q_PROPERTY(int queueHandleWidth READ queueHandleWidth CONSTANT)
    Q_PROPERTY(bool queueMenuVisible READ queueMenuVisible NOTIFY queueMenuVisibleChanged)
    Q_PROPERTY(bool detailViewShowing READ isDetailViewShowing NOTIFY detailViewShowingChanged)
    Q_PROPERTY(CatalogueState catalogueState READ catalogueState NOTIFY catalogueStateChanged)
    Q_PROPERTY(QString stateTitle READ stateTitle NOTIFY catalogueStateChanged)
    Q_PROPERTY(QString stateMessage READ stateMessage NOTIFY catalogueStateChanged)
    Q_PROPERTY(QString gridEmptyText READ gridEmptyText NOTIFY gridEmptyTextChanged)
    // Whether step timers run: the scene then loads their strip.
    Q_PROPERTY(bool stepTimersRunning READ stepTimersRunning NOTIFY stepTimersRunningChanged)

public:
    enum Mode { Featured, Library, Downloads };
    Q_ENUM(Mode)
    // Whether the catalogue is on the device; the lists show only once it is.
    enum CatalogueState { Ready, NotLoaded, Syncing, Unreachable };
    Q_ENUM(CatalogueState)

    using Recipes = KTMainMenuDelegate::Recipes;
    static constexpr int kQueuePanelDelayMs = 300;
    static constexpr int kQueueHandleWidth = 34;
    static constexpr double kScrollSeconds = 0.25;

    explicit KTMainViewController(QQuickItem *parent = nullptr);
    ~KTMainViewController() override;

    void setFeatured(const Recipes &list) override;
    void setRecipes(const Recipes &list) override;
    void setDownloads(const Recipes &list) override;
    const Recipes &featured() const { return _featured; }
    const Recipes &recipes() const { return _recipes; }
    const Recipes &downloads() const { return _downloads; }
    const Recipes &filteredRecipes() const { return _filtered_recipes; }
    void reload() override;

    // Asked before the detail is embedded (a link opened at launch), it opens once it is.
    void showDetailViewForRecipe(const std::shared_ptr<KTRecipe> &recipe) override;
    void showDetailViewForRecipe(const std::shared_ptr<KTRecipe> &recipe, const QRectF &frame);
    Q_INVOKABLE void showDetailView(bool show);
    void showRecipeClass(const std::shared_ptr<KTRecipe> &recipe);
    // Opens the player at `step` (a position among the recipe's ordered steps): where the class
    // was left.
    void showRecipeClass(const std::shared_ptr<KTRecipe> &recipe, int step);
    void setSelectedRecipe(const std::shared_ptr<KTRecipe> &recipe);
    std::shared_ptr<KTRecipe> selectedRecipe() const { return _selectedRecipe; }
    Q_INVOKABLE void showMainMenu(bool show);
    Q_INVOKABLE void showQueueMenu(bool show) override;
    void clearSearchBox();
    QQuickItem *recipeDetailView() const { return _recipe_detail_view; }
    bool isDetailViewShowing() const { return detailShowing; }
    bool isMainMenuShowing() const;
    bool isQueueMenuShowing() const;

    // The selected featured card, or none.
    KTFeaturedRecipeViewCell *selectedCell() const;
    int selectedIndex() const;
    // The embedded screens; the scene's embeds set them through prepareForSegue, tests directly.
    void setMainMenu(KTMainMenuViewController *menu);
    void setQueueMenu(KTMenuViewController *menu);
    // A screen that implements KTRecipeDetail.
    void setRecipeDetail(KTBaseViewController *detail);

    Q_INVOKABLE void _onSearchButtonPress();
    Q_INVOKABLE void _onSearchClearPress(bool fromButton = true);
    Q_INVOKABLE void _onSearchBoxChange();
    Q_INVOKABLE void _onTryAgainPress();
    void onClassesQueueUpdate();

    KTTableView *featuredScroller() const { return _featured_scroller; }
    void setFeaturedScroller(KTTableView *table);
    KTTableView *recipesScroller() const { return _recipes_scroller; }
    void setRecipesScroller(KTTableView *table);
    QQuickItem *searchBox() const { return _search_box; }
    void setSearchBox(QQuickItem *box);
    KTMenuHandle *menuButton() const { return _menu_button; }
    void setMenuButton(KTMenuHandle *button);
    void setRecipeDetailView(QQuickItem *container);
    QString searchText() const;

    QString featuredTitle() const { return _featured_title; }
    QString recipesTitle() const;
    Mode mode() const { return displayMode; }
    bool searchViewVisible() const { return displayMode == Library; }
    int featuredInset() const { return _inset; }
    int featuredCardWidth() const { return math.constants().cardWidth; }
    QSizeF recipeItemSize() const;
    int queueHandleWidth() const { return kQueueHandleWidth; }
    Q_INVOKABLE QSizeF recipeItemSizeAt(int index) const;
    bool queueMenuVisible() const { return queueVisible; }
    CatalogueState catalogueState() const { return catalogue; }
    QString stateTitle() const;
    QString stateMessage() const;
    QString gridEmptyText() const;
    bool stepTimersRunning() const { return timersRunning; }
    // The tour shows each state; the screen itself moves between them as syncs run.
    void setCatalogueState(CatalogueState state);

    // Data source and delegate of both lists.
    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    void didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath) override;
    void scrollViewDidScroll(KTTableView *tableView) override;
    void scrollViewWillBeginDragging(KTTableView *tableView) override;
    void scrollViewWillEndDragging(KTTableView *tableView, QPointF velocity, QPointF *targetContentOffset) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender) override;
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override;

signals:
    void outletsChanged();
    void featuredTitleChanged();
    void modeChanged();
    void featuredInsetChanged();
    void queueMenuVisibleChanged();
    void detailViewShowingChanged();
    void catalogueStateChanged();
    void gridEmptyTextChanged();
    // The scene gives the search box the keyboard.
    void searchFocusRequested();
    void stepTimersRunningChanged();

private:
    void _setSelectedCell(KTFeaturedRecipeViewCell *cell, bool scroll);
    void _setSelectedIndex(int index, bool scroll);
    void scrollFeaturedTo(qreal x, std::function<void()> done = {});
    KTFeaturedRecipeViewCell *featuredCellAt(int index) const;
    qreal centredFeaturedOffset(int index) const;
    KTRecipeViewCell *recipeCellAt(int index) const;
    void applySearchResults(const QString &text, const Recipes &results);
    void setMode(Mode mode);
    void setFeaturedTitle(const QString &title);
    void setQueueVisible(bool visible);
    void setDetailShowing(bool showing);
    void watchFeaturedView();
    void updateInset();
    void resignSearchBox();
    void reloadKeepingOffset(KTTableView *table);
    void applyDeferredList();
    void showStandaloneList(Mode mode);
    void reloadLists();
    void firstFrameShown();
    void syncStateChanged();
    static bool hasCatalogue();
    static int queuedClasses();
    static int indexOfRecipe(const Recipes &list, const std::shared_ptr<KTRecipe> &recipe);

    const KTFeaturedScrollMath math;
    const bool tablet;

    QPointer<KTTableView> _featured_scroller;
    QPointer<KTTableView> _recipes_scroller;
    QPointer<QQuickItem> _search_box;
    QPointer<QQuickItem> _back_button;
    QPointer<KTMenuHandle> _menu_button;
    QPointer<QQuickItem> _main_menu_view;
    QPointer<QQuickItem> _queue_menu_view;
    QPointer<QQuickItem> _recipe_detail_view;
    QPointer<KTMainMenuViewController> _main_menu_vc;
    QPointer<KTMenuViewController> _queue_menu_vc;
    QPointer<KTBaseViewController> _recipe_detail_screen;
    KTRecipeDetail *_recipe_detail_vc = nullptr;

    Recipes _featured;
    Recipes _recipes;
    Recipes _downloads;
    Recipes _filtered_recipes;
    std::optional<Recipes> _deffered_featured;
    std::optional<Recipes> _deffered_recipes;
    std::optional<Recipes> _deffered_downloads;
    std::shared_ptr<KTRecipe> _selectedRecipe;
    // The step the next player opens at.
    int classStartStep = 0;
    QPointer<KTFeaturedRecipeViewCell> _selected;
    // A card chosen while off screen: selected once the scroll to it has laid it out.
    int pendingSelection = -1;

    bool _is_ready = false;
    bool _ignore_scroll = false;
    int _inset = 0;
    QPointF _offset;
    int _scroll_starting_index = 0;

    Mode displayMode = Featured;
    QString _featured_title;
    bool queueVisible = false;
    bool detailShowing = false;
    CatalogueState catalogue = NotLoaded;
    QMetaObject::Connection featuredWidthWatch;
    QTimer queuePanelTimer;
    // The timer runs for a queue update, not for the first frame or a hide.
    bool queueUpdateTimed = false;
    // The last showQueueMenu, for a panel embedded after it.
    bool queueMenuWanted = false;
    // A detail asked for before the first frame, shown once the detail is embedded.
    std::shared_ptr<KTRecipe> detailWanted;
    // The queue panel reads the download queue, which the launch restores after its first frame.
    bool firstFrameSeen = false;
    KTNotificationObserver *queueObserver = nullptr;
    // Any sync, the launch's own included, shows its progress while there is no catalogue.
    KTNotificationObserver *syncObserver = nullptr;

    // Step timers, heard of whichever screen is on top; the timers themselves are not touched
    // until the player starts one.
    void watchStepTimers();
    KTNotificationObserver *stepTimersObserver = nullptr;
    bool timersRunning = false;
};
