/*
 * Presents the queued class downloads as a two-section table without keeping a copy of them. Queue
 * notifications and each appearance both lead to onQueueUpdate, which reloads the table and, at a
 * count of zero, asks the host to hide the panel. The table then calls back for counts and cells,
 * which are read from KTServerDataManager at that moment. Deleting goes the other way: it cancels
 * the download held by the cell and leaves the rows alone until the next update.
 */
#include "KTQueueMenuViewController.h"

#include "KTQueueMenuCell.h"
#include "KTQueueMenuDelegate.h"
#include "platform/KTIdiom.h"
#include "platform/KTLocalized.h"
#include "presentation/KTNotificationObserver.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <algorithm>

namespace {
// The count and the lookup in cellForRowAtIndexPath must ask for the same kind of download, or row
// numbers and queue indexes would no longer match.
int classDownloads()
{
    return KTServerDataManager::queueCount(KTQueueObject::ClassPackage);
}
}

KTQueueMenuViewController::KTQueueMenuViewController(QQuickItem *parent)
    : KTMenuViewController(parent)
    , queueUpdates(new KTNotificationObserver(this, QStringLiteral("onClassesQueueUpdate"),
                                              [this](const KTNotification &) { onQueueUpdate(); }))
{
    setDirection(RightEdge);
    // A class that was downloading goes on as soon as the main screen has its panels.
    KTServerDataManager::resumeActive();
}

KTQueueMenuViewController::~KTQueueMenuViewController()
{
    // Updates stop first, so none can reach the table while it is being let go. The table must be
    // let go here because this object serves as its data source and delegate.
    queueUpdates->stop();
    setTableView(nullptr);
}

void KTQueueMenuViewController::setTableView(KTTableView *tableView)
{
    if (KTTableView::serve(table, tableView, this, this))
        emit tableViewChanged();
}

int KTQueueMenuViewController::headerInset() const
{
    return KTDeviceIdiom::current() == KTIdiom::Tablet ? 20 : 30;
}

void KTQueueMenuViewController::viewDidLoad()
{
    KTMenuViewController::viewDidLoad();
    // The handle's artwork stands on its side along the panel's edge.
    KTView(handle()).setRotation(-90);
    queueUpdates->observe(nullptr);
}

void KTQueueMenuViewController::viewWillAppear(bool animated)
{
    KTMenuViewController::viewWillAppear(animated);
    // Catches up with changes made before viewDidLoad began observing; a queue already empty asks
    // the host to hide the panel at once.
    onQueueUpdate();
}

void KTQueueMenuViewController::onQueueUpdate()
{
    // The reload comes before the count check, so the last row also goes when the queue runs
    // empty.
    if (table)
        table->reloadData();
    if (classDownloads() > 0)
        return;
    // KTQueueMenuDelegate is a plain class, not a QObject, so the host is tested with
    // dynamic_cast. A host that does not implement it is not asked.
    if (auto *host = dynamic_cast<KTQueueMenuDelegate *>(hostScreen()))
        host->showQueueMenu(false);
}

void KTQueueMenuViewController::_onDeletePress(int section, int row)
{
    if (table)
        commitEditingStyle(table, KTTableViewCellEditingStyle::Delete, KTIndexPath{section, row});
}

KTBaseViewController *KTQueueMenuViewController::hostScreen() const
{
    return container() ? container() : parentViewController();
}

int KTQueueMenuViewController::numberOfSectionsInTableView(KTTableView *)
{
    return 2;
}

int KTQueueMenuViewController::numberOfRowsInSection(KTTableView *, int section)
{
    // Three downloads give one current row and two pending ones. With none, both sections are
    // empty, as the maximum keeps count - 1 from becoming -1.
    const int count = classDownloads();
    if (section == CurrentSection)
        return count > 0 ? 1 : 0;
    return section == PendingSection ? std::max(count - 1, 0) : 0;
}

// Row r of section s is the download at queue index r + s: index 0 is the one in progress.
void KTQueueMenuViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    // Row 1 of the pending section, for example, reads queue index 2.
    if (auto *row = qobject_cast<KTQueueMenuCell *>(cell))
        row->setQueueObject(KTServerDataManager::queueObjectAtIndex(indexPath.row + indexPath.section, KTQueueObject::ClassPackage));
}

QString KTQueueMenuViewController::titleForHeaderInSection(KTTableView *, int section)
{
    if (section == CurrentSection)
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "QUEUE_CURRENT_DOWNLOAD"));
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "QUEUE_PENDING_DOWNLOADS"));
}

qreal KTQueueMenuViewController::heightForHeaderInSection(KTTableView *, int)
{
    return kHeaderHeight;
}

qreal KTQueueMenuViewController::heightForFooterInSection(KTTableView *, int)
{
    return kFooterHeight;
}

bool KTQueueMenuViewController::canEditRowAtIndexPath(KTTableView *, const KTIndexPath &)
{
    return true;
}

// Cancels the download the row shows, which may no longer sit at that index when the queue
// changed since the last reload; the queue's update then removes the row.
void KTQueueMenuViewController::commitEditingStyle(KTTableView *tableView, KTTableViewCellEditingStyle style,
                                                   const KTIndexPath &indexPath)
{
    if (style != KTTableViewCellEditingStyle::Delete)
        return;
    // A missing cell, one of another type or one without a download cancels nothing.
    auto *row = qobject_cast<KTQueueMenuCell *>(tableView->cellForRowAtIndexPath(indexPath));
    if (!row || !row->queueObject())
        return;
    row->hideDelete();
    row->queueObject()->cancel();
}
