// The library's keyword search.
#include "KTMainViewController.h"

#include "KTMainMenuViewController.h"
#include "KTRecipeViewCell.h"
#include "core/KTDataManager.h"
#include "utilities/KTStringExtras.h"
#include "platform/KTDispatch.h"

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
    if (_main_menu_vc)
        _main_menu_vc->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::ClassLibrary});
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
