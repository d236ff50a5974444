#pragma once

#include "presentation/KTBaseViewController.h"
#include "presentation/KTTableView.h"

#include <QList>
#include <QPointer>

#include <memory>

class KTPantry;
class KTPantryCell;
class KTRecipe;

// The pantry products offered with a recipe's kit, one row each. A row is selected exactly
// while its product is in the cart; a tap adds an unselected row's product to the cart and
// takes a selected row's product out.
class KTCheckoutPantryViewController : public KTBaseViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)

public:
    static constexpr int kRowHeight = 45;

    explicit KTCheckoutPantryViewController(QQuickItem *parent = nullptr);
    ~KTCheckoutPantryViewController() override;

    const std::shared_ptr<KTRecipe> &recipe() const { return _recipe; }
    // Stores the recipe and reloads the list.
    void setRecipe(const std::shared_ptr<KTRecipe> &recipe);
    void reload();

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    int rowHeight() const { return kRowHeight; }
    // The row's cell while it is on screen.
    KTPantryCell *visibleCell(int row) const;

    // A row chosen from the keyboard or by an assistive tool: as a tap on it.
    Q_INVOKABLE void _onRowPress(int row);

    bool shouldPerformSegueWithIdentifier(const QString &, QObject *) override { return true; }

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    void didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath) override;

signals:
    void tableViewChanged();

private:
    void showCartSelection();

    QPointer<KTTableView> table;
    std::shared_ptr<KTRecipe> _recipe;
    QList<std::shared_ptr<KTPantry>> products;
};
