/*
 * Keeps one chosen menu entry and passes that entry's recipes to the host screen. A tap goes
 * through didSelectRowAtIndexPath() to setSelectedIndexPath(), which loads the list in handOver()
 * only when the entry differs from the chosen one and then moves the highlight in
 * _updateSelected(). reload() forces a load by forgetting the choice first, while
 * adoptSelectedIndexPath() moves the highlight alone. Cells are reused, so the highlight is set
 * again whenever a row is filled.
 */
#include "KTMainMenuViewController.h"

#include "KTMainMenuViewCell.h"
#include "model/KTRecipe.h"
#include "platform/KTConfig.h"
#include "platform/KTLocalized.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverContentController.h"
#include "presentation/KTStoryboardSegue.h"

// The texts stand in the order of the Entry values, because a row number is both the index into
// them and the case that handOver() picks.
KTMainMenuViewController::KTMainMenuViewController(QQuickItem *parent)
    : KTMenuViewController(parent)
    , items{KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_MENU_CURRENT")),
            KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_MENU_PREVIOUS")),
            KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_MENU_LIBRARY")),
            KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_MENU_DOWNLOADS")),
            KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_MENU_STORAGE"))}
{
    setDirection(LeftEdge);
}

KTMainMenuViewController::~KTMainMenuViewController()
{
    setTableView(nullptr);
}

void KTMainMenuViewController::setTableView(KTTableView *tableView)
{
    if (KTTableView::serve(table, tableView, this, this))
        emit tableViewChanged();
}

QString KTMainMenuViewController::versionText() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_MENU_VERSION")).arg(KTConfig::shortVersion());
}

void KTMainMenuViewController::setSelectedIndexPath(std::optional<KTIndexPath> indexPath)
{
    const KTIndexPath chosen = indexPath.value_or(KTIndexPath{0, 0});
    // Before the first choice `selected` is empty, which differs from any path, so even the
    // default first entry is loaded. A path outside section 0 is passed on as -1, which loads
    // nothing.
    if (chosen != selected)
        handOver(chosen.section == 0 ? chosen.row : -1);
    adoptSelectedIndexPath(chosen);
}

void KTMainMenuViewController::adoptSelectedIndexPath(std::optional<KTIndexPath> indexPath)
{
    const KTIndexPath chosen = indexPath.value_or(KTIndexPath{0, 0});
    _updateSelected(chosen, table ? qobject_cast<KTMainMenuViewCell *>(table->cellForRowAtIndexPath(chosen)) : nullptr);
}

void KTMainMenuViewController::reload()
{
    // The choice is copied and then cleared so that setSelectedIndexPath() sees a difference. If
    // none was made yet, the first entry is loaded and chosen.
    const std::optional<KTIndexPath> current = selected;
    selected.reset();
    setSelectedIndexPath(current);
}

// Rows outside the four entries load nothing; the host keeps the list it has.
void KTMainMenuViewController::handOver(int row)
{
    // A missing host, or one that does not implement the interface, gives null here, and then the
    // recipes are not read at all.
    auto *host = dynamic_cast<KTMainMenuDelegate *>(hostScreen());
    switch (row) {
    case CurrentMenu:
        if (host)
            host->setFeatured(KTRecipe::currentWeek());
        break;
    case PreviousMenu:
        if (host)
            host->setFeatured(KTRecipe::previousWeek());
        break;
    case ClassLibrary:
        if (host)
            host->setRecipes(KTRecipe::all());
        break;
    case MyDownloads:
        if (host)
            host->setDownloads(KTRecipe::downloadedRecipes());
        break;
    default:
        break;
    }
}

KTBaseViewController *KTMainMenuViewController::hostScreen() const
{
    return container() ? container() : parentViewController();
}

void KTMainMenuViewController::_updateSelected(const std::optional<KTIndexPath> &indexPath, KTMainMenuViewCell *cell)
{
    // The old cell is cleared before the new one is set, so choosing the same row again leaves it
    // highlighted. With a null `cell` the path is still recorded, and cellForRowAtIndexPath()
    // highlights the row once it is filled.
    if (selectedCell)
        selectedCell->setSelected(false);
    selected = indexPath;
    selectedCell = cell;
    if (cell)
        cell->setSelected(true);
}

void KTMainMenuViewController::_onInfoPress()
{
    if (auto *navigation = navigationController())
        navigation->popToRootViewController(true);
}

void KTMainMenuViewController::_onEntryPress(int row)
{
    didSelectRowAtIndexPath(table, KTIndexPath{0, row});
}

void KTMainMenuViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTMenuViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != QLatin1String("SegueToSettings"))
        return;
    auto *settings = qobject_cast<KTPopoverContentController *>(segue.destinationViewController());
    if (!settings)
        return;
    settings->delegate = hostScreen();
    // Only a popover is given the fixed size of 300 by 252; other kinds of segue leave the
    // preferred size alone.
    if (segue.kind() == KTSegue::Popover)
        settings->setPreferredContentSize(QSizeF(kSettingsWidth, kSettingsHeight));
}

int KTMainMenuViewController::numberOfRowsInSection(KTTableView *, int section)
{
    return section == 0 ? int(items.size()) : 0;
}

void KTMainMenuViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *row = qobject_cast<KTMainMenuViewCell *>(cell);
    if (!row)
        return;
    row->setText(items.value(indexPath.row));
    // A reused cell may have been the highlighted one: only the chosen entry's row is.
    const bool chosen = selected && indexPath == *selected;
    row->setSelected(chosen);
    // When the cell that stood for the chosen entry is filled with another row, `selectedCell` is
    // let go, as it would otherwise point at a row that is not the chosen one.
    if (chosen)
        _updateSelected(indexPath, row);
    else if (row == selectedCell)
        selectedCell = nullptr;
}

qreal KTMainMenuViewController::heightForFooterInSection(KTTableView *, int)
{
    return kFooterHeight;
}

void KTMainMenuViewController::didSelectRowAtIndexPath(KTTableView *, const KTIndexPath &indexPath)
{
    // Storage is a screen of its own: the list the host shows and its highlighted entry stay.
    if (indexPath == KTIndexPath{0, Storage}) {
        if (auto *navigation = navigationController())
            navigation->pushScreen(QStringLiteral("KTStorageViewController"), true);
    } else {
        setSelectedIndexPath(indexPath);
    }
    showMenu(false);
}
