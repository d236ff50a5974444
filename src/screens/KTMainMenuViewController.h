#pragma once

#include "KTMainMenuDelegate.h"
#include "presentation/KTMenuViewController.h"
#include "presentation/KTTableView.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class KTMainMenuViewCell;

// The main menu, a panel at the left edge of the main screen: four entries, each a list of
// recipes it hands to its host (the KTMainMenuDelegate that is its container, or else the screen
// embedding it), and Storage, which opens the storage screen over it. The chosen list entry is
// highlighted; choosing it again loads nothing, `reload` does.
class KTMainMenuViewController : public KTMenuViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    enum Entry { CurrentMenu = 0, PreviousMenu = 1, ClassLibrary = 2, MyDownloads = 3, Storage = 4 };
    static constexpr qreal kFooterHeight = 0.1;
    static constexpr double kSettingsWidth = 300;
    static constexpr double kSettingsHeight = 252;

    explicit KTMainMenuViewController(QQuickItem *parent = nullptr);
    ~KTMainMenuViewController() override;

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    QString versionText() const;
    QStringList menuItems() const { return items; }

    // The chosen entry; nothing before the first choice.
    std::optional<KTIndexPath> selectedIndexPath() const { return selected; }
    // Nothing means the first entry. A new choice loads its list and hands it to the host.
    void setSelectedIndexPath(std::optional<KTIndexPath> indexPath);
    // Highlights the entry whose list the host already shows, without handing it over again.
    void adoptSelectedIndexPath(std::optional<KTIndexPath> indexPath);
    // Loads the chosen entry's list again (after a sync).
    void reload();

    Q_INVOKABLE void _onInfoPress();
    // A row chosen from the keyboard or by an assistive tool: as a tap on it.
    Q_INVOKABLE void _onEntryPress(int row);
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override;

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    qreal heightForFooterInSection(KTTableView *tableView, int section) override;
    void didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath) override;

signals:
    void tableViewChanged();

private:
    void _updateSelected(const std::optional<KTIndexPath> &indexPath, KTMainMenuViewCell *cell);
    void handOver(int row);
    KTBaseViewController *hostScreen() const;

    QPointer<KTTableView> table;
    QStringList items;
    std::optional<KTIndexPath> selected;
    QPointer<KTMainMenuViewCell> selectedCell;
};
