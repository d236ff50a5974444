/*
 * Keeps the last accepted disk report and serves it both as the screen's texts and as the rows of
 * its table. Appearing, a notification or a removal leads to a refresh, which measures and hands
 * the newest result on to replace the report and reload the table. Deleting classes goes through a
 * confirmation whose callback removes first and measures afterwards.
 */
#include "KTStorageViewController.h"

#include "KTStorageCell.h"
#include "model/KTRecipe.h"
#include "platform/KTFreeSpace.h"
#include "platform/KTLocalized.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTNotificationObserver.h"

namespace {
QString text(const char *key)
{
    return KTLocalized::string(key);
}
}

KTStorageViewController::KTStorageViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
    // A finished download, a class removed here, or the queue moving on changes what is on disk.
    for (const QString &name : {QStringLiteral("onRecipeClassDownload"), KTStorageUsage::kChangedNotification,
                                QStringLiteral("onClassesQueueUpdate")})
        (new KTNotificationObserver(this, name, [this](const KTNotification &) { refresh(); }))->observe(nullptr);
}

KTStorageViewController::~KTStorageViewController()
{
    setTableView(nullptr);
}

void KTStorageViewController::setTableView(KTTableView *tableView)
{
    if (KTTableView::serve(table, tableView, this, this))
        emit tableViewChanged();
}

QString KTStorageViewController::totalText() const
{
    return text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_TOTAL")).arg(KTFreeSpace::text(shown.classBytes));
}

QString KTStorageViewController::freeText() const
{
    // A negative count means the free room is unknown; zero is still shown as a size.
    if (shown.freeBytes < 0)
        return text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_FREE_UNKNOWN"));
    return text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_FREE")).arg(KTFreeSpace::text(shown.freeBytes));
}

QString KTStorageViewController::partialText() const
{
    return text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_PARTIAL")).arg(KTFreeSpace::text(shown.partialBytes));
}

void KTStorageViewController::viewWillAppear(bool animated)
{
    KTBaseViewController::viewWillAppear(animated);
    refresh();
}

void KTStorageViewController::refresh()
{
    // With two refreshes under way, pending is 2 and generation 2. If the second answers first,
    // its report is shown while measuring stays true; the first then brings pending to 0 and its
    // report is dropped.
    const quint64 asked = ++generation;
    if (pending++ == 0)
        emit reportChanged();
    KTStorageUsage::measure(this, [this, asked](const KTStorageReport &report) {
        --pending;
        if (asked == generation)
            return showReport(report);
        // The dropped answer can be the last one due, so measuring turns false here and needs its
        // own signal.
        if (pending == 0)
            emit reportChanged();
    });
}

void KTStorageViewController::showReport(const KTStorageReport &report)
{
    // Stored before the reload, because the row count and the cells are read from it.
    shown = report;
    emit reportChanged();
    if (table)
        table->reloadData();
}

void KTStorageViewController::confirm(const QString &message, std::function<void()> removal)
{
    const KTAlertView::Content content{text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_DELETE_TITLE")), message,
                                       {text(QT_TRANSLATE_NOOP("Savorlane", "Cancel")),
                                        text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_DELETE"))}};
    // Button 1 is the second title, the deleting one. If the screen is gone by the time of the
    // answer, nothing is removed.
    KTAlertView::show(this, content, [self = QPointer(this), removal = std::move(removal)](int button, const QString &) {
        if (!self || button != 1)
            return;
        removal();
        self->refresh();
    });
}

void KTStorageViewController::_onDeletePress(int row)
{
    if (row < 0 || row >= shown.classes.size())
        return;
    // The removal holds the class, not the row: a refresh behind the open alert may replace the
    // list and shift its rows.
    const auto recipe = shown.classes.at(row).recipe;
    confirm(text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_DELETE_ONE_MESSAGE")).arg(recipe->name().value_or(QString())),
            [recipe] { KTStorageUsage::removeClass(recipe); });
}

void KTStorageViewController::_onDeleteAllPress()
{
    if (shown.classes.isEmpty())
        return;
    confirm(text(QT_TRANSLATE_NOOP("Savorlane", "STORAGE_DELETE_ALL_MESSAGE")).arg(shown.classes.size()),
            [] { KTStorageUsage::removeAllClasses(); });
}

void KTStorageViewController::_onRemovePartialPress()
{
    // Runs at once, without a confirmation.
    KTStorageUsage::removePartialFiles();
    refresh();
}

void KTStorageViewController::_onBackPress()
{
    if (auto *navigation = navigationController())
        navigation->popViewController(true);
}

int KTStorageViewController::numberOfRowsInSection(KTTableView *, int section)
{
    return section == 0 ? int(shown.classes.size()) : 0;
}

void KTStorageViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *row = qobject_cast<KTStorageCell *>(cell);
    if (!row || indexPath.row >= shown.classes.size())
        return;
    const KTClassStorage &entry = shown.classes.at(indexPath.row);
    row->setContent(entry.recipe->name().value_or(QString()), KTFreeSpace::text(entry.bytes));
}
