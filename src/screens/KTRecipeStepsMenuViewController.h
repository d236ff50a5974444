#pragma once

#include "KTRecipeMenuViewController.h"
#include "presentation/KTTableView.h"

#include <QList>
#include <QPointer>

#include <memory>

class KTRecipeStep;
class KTStepsMenuCell;

// The class player's list of steps, a panel at its edge. The row of the player's current step
// is highlighted; a tapped row becomes the player's current step (the container, as a
// KTRecipeStepsMenuDelegate). Reaching the second half of the class counts as completing it.
class KTRecipeStepsMenuViewController : public KTRecipeMenuViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged)
    Q_PROPERTY(QString recipeName READ recipeName NOTIFY recipeNameChanged)

public:
    static constexpr double kHandleRotation = -90;

    explicit KTRecipeStepsMenuViewController(QQuickItem *parent = nullptr);
    ~KTRecipeStepsMenuViewController() override;

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    QString recipeName() const { return name; }
    // The highlighted row.
    int oldStep() const { return highlightedStep; }

    void setRecipe(const std::shared_ptr<KTRecipe> &recipe) override;
    // Highlights the step's row; steps outside the class are ignored.
    void selectStepInTableView(int step);
    // A row chosen from the keyboard or by an assistive tool: as a tap on it.
    Q_INVOKABLE void _onStepPress(int row);

    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    void didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath) override;

signals:
    void tableViewChanged();
    void recipeNameChanged();

private:
    KTStepsMenuCell *visibleCell(int row) const;
    void showRecipeName();

    QPointer<KTTableView> table;
    QList<std::shared_ptr<KTRecipeStep>> steps;
    QString name;
    int highlightedStep = 0;
};
