/*
 * Lists a recipe's steps in a table and keeps one row highlighted. setRecipe() copies the ordered
 * steps into a list that both the row count and the cells are read from. A tap, or _onStepPress(),
 * moves the highlight through selectStepInTableView() and then passes the step to the containing
 * player.
 */
#include "KTRecipeStepsMenuViewController.h"

#include "KTRecipeStepsMenuDelegate.h"
#include "KTStepNumber.h"
#include "KTStepsMenuCell.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTAnalytics.h"

KTRecipeStepsMenuViewController::KTRecipeStepsMenuViewController(QQuickItem *parent)
    : KTRecipeMenuViewController(parent)
{
}

KTRecipeStepsMenuViewController::~KTRecipeStepsMenuViewController()
{
    // This object is the table's data source and delegate, so it lets go of the table before it is
    // destroyed.
    setTableView(nullptr);
}

void KTRecipeStepsMenuViewController::setTableView(KTTableView *tableView)
{
    if (KTTableView::serve(table, tableView, this, this))
        emit tableViewChanged();
}

void KTRecipeStepsMenuViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    KTRecipeMenuViewController::setRecipe(recipe);
    // The list must be replaced before the reload, which asks for rows and cells from it.
    steps = recipe ? recipe->orderedSteps() : QList<std::shared_ptr<KTRecipeStep>>();
    if (table)
        table->reloadData();
    showRecipeName();
}

void KTRecipeStepsMenuViewController::showRecipeName()
{
    const QString shown = recipe() ? recipe()->name().value_or(QString()) : QString();
    if (shown == name)
        return;
    name = shown;
    emit recipeNameChanged();
}

void KTRecipeStepsMenuViewController::viewWillAppear(bool animated)
{
    KTRecipeMenuViewController::viewWillAppear(animated);
    // Read again here because the recipe's name may have changed since setRecipe().
    showRecipeName();
    KTAnalytics::shared().tagEvent(QStringLiteral("StepsCardTap"));
    // The handle's artwork stands on its side along the panel's edge.
    KTView(handle()).setRotation(kHandleRotation);
}

// A step equal to the count is no step either: it must neither count as completing the class
// nor move the highlight.
void KTRecipeStepsMenuViewController::selectStepInTableView(int step)
{
    const int count = int(steps.size());
    if (step < 0 || step >= count)
        return;
    // Integer division sets the border: with 7 steps the half is 3, so index 4 is the first to
    // count; a class of one step never does.
    if (step > count / 2)
        KTAnalytics::shared().tagEvent(QStringLiteral("CompleteClass"));
    // Done before the same-step check, so selecting the current step again still lights its cell.
    if (KTStepsMenuCell *cell = visibleCell(step))
        cell->setHighlighted(true);
    if (step == highlightedStep)
        return;
    // Only a cell the table can hand out is changed here; other rows take their state from
    // highlightedStep when cellForRowAtIndexPath() fills them.
    if (KTStepsMenuCell *cell = visibleCell(highlightedStep))
        cell->setHighlighted(false);
    highlightedStep = step;
}

void KTRecipeStepsMenuViewController::_onStepPress(int row)
{
    didSelectRowAtIndexPath(table, KTIndexPath{0, row});
}

KTStepsMenuCell *KTRecipeStepsMenuViewController::visibleCell(int row) const
{
    return table ? qobject_cast<KTStepsMenuCell *>(table->cellForRowAtIndexPath(KTIndexPath{0, row})) : nullptr;
}

int KTRecipeStepsMenuViewController::numberOfRowsInSection(KTTableView *, int section)
{
    return section == 0 ? int(steps.size()) : 0;
}

void KTRecipeStepsMenuViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *row = qobject_cast<KTStepsMenuCell *>(cell);
    // value() yields a null step for a row outside the list, and the cell is then left untouched.
    const auto step = steps.value(indexPath.row);
    if (!row || !step)
        return;
    // The number shown comes from the step's own index, not from its row; an index of 0 or less
    // shows none.
    const int index = step->index();
    row->setStepNumber(index <= 0 ? QString() : KTStepNumber::text(index));
    row->setStepText(step->desc().value_or(QString()));
    // A reused cell may have shown the highlighted row before.
    row->setHighlighted(indexPath.row == highlightedStep);
}

void KTRecipeStepsMenuViewController::didSelectRowAtIndexPath(KTTableView *, const KTIndexPath &indexPath)
{
    selectStepInTableView(indexPath.row);
    // If the container is not such a delegate, the highlight still moves but no player is told.
    if (auto *player = dynamic_cast<KTRecipeStepsMenuDelegate *>(container()))
        player->setCurrentStep(indexPath.row, true);
}
