/*
 * Drives a QML list or grid from a data source and a delegate. Row counts go from the source into
 * the model, where index paths map to the flat row numbers the view works with; a negative flat
 * number means there is no such row. Scrolling uses offsets measured from the view's origin, and
 * one animation at most moves them. A drag is sampled as it moves, turned into a release velocity
 * and a resting target the delegate may change, and finished by a queued settle().
 */
#include "KTTableView.h"

#include "KTTableViewCell.h"
#include "KTTableViewModel.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {
// QQuickItemView::PositionMode.
enum ViewPosition { Beginning = 0, Center = 1, End = 2, Contain = 4 };

int viewPosition(KTTableViewScrollPosition position)
{
    switch (position) {
    case KTTableViewScrollPosition::Top:
        return Beginning;
    case KTTableViewScrollPosition::Middle:
        return Center;
    case KTTableViewScrollPosition::Bottom:
        return End;
    case KTTableViewScrollPosition::None:
        // None becomes Contain, which moves the view only as far as needed to show the whole row.
        break;
    }
    return Contain;
}

qreal number(const QObject *object, const char *property)
{
    // A missing object or property reads as 0, so the geometry getters also work without a view.
    return object ? object->property(property).toReal() : 0;
}
}

KTTableView::KTTableView(QObject *parent)
    : QObject(parent)
    , rows(new KTTableViewModel(this))
{
}

KTTableView::~KTTableView()
{
    stopAnimation();
}

QAbstractItemModel *KTTableView::model() const
{
    return rows;
}

void KTTableView::setView(QQuickItem *view)
{
    if (view == listView)
        return;
    // The old view must stop reporting before it is replaced, and a running animation must stop
    // because it writes to that old view.
    for (const auto &connection : std::as_const(viewConnections))
        disconnect(connection);
    viewConnections.clear();
    stopAnimation();
    listView = view;
    if (view) {
        // The view is known here only as a QQuickItem, so its scrolling signals have to be
        // connected by name.
        viewConnections = {
            connect(view, SIGNAL(contentXChanged()), this, SLOT(viewDidScroll())),
            connect(view, SIGNAL(contentYChanged()), this, SLOT(viewDidScroll())),
            connect(view, SIGNAL(dragStarted()), this, SLOT(viewDragDidBegin())),
            connect(view, SIGNAL(dragEnded()), this, SLOT(viewDragDidEnd())),
        };
    }
    emit viewChanged();
}

void KTTableView::setDataSource(KTTableViewDataSource *dataSource)
{
    source = dataSource;
    // Setting a null source also reloads, which empties the table.
    reloadData();
}

void KTTableView::setDelegate(KTTableViewDelegate *delegate)
{
    listener = delegate;
}

bool KTTableView::serve(QPointer<KTTableView> &served, KTTableView *next, KTTableViewDataSource *source,
                        KTTableViewDelegate *delegate)
{
    if (served == next)
        return false;
    if (served) {
        served->setDataSource(nullptr);
        served->setDelegate(nullptr);
    }
    served = next;
    if (served) {
        // The delegate goes in first because setting the source reloads at once, and header or
        // footer heights asked for during that reload would be 0 without it.
        served->setDelegate(delegate);
        served->setDataSource(source);
    }
    return true;
}

QList<int> KTTableView::countsFromSource()
{
    QList<int> counts;
    if (!source)
        return counts;
    // Negative answers count as 0, so a source with two sections that reports 3 and -1 rows gives
    // {3, 0}.
    const int sections = std::max(0, source->numberOfSectionsInTableView(this));
    for (int section = 0; section < sections; ++section)
        counts.append(std::max(0, source->numberOfRowsInSection(this, section)));
    return counts;
}

void KTTableView::renewSection(int section)
{
    // Numbers only go up, so a changed number tells that a section was renewed. After a full
    // reload three sections may all hold 7; renewing the middle one gives 7, 8, 7.
    if (section >= 0 && section < generations.size())
        generations[section] = ++lastGeneration;
}

KTIndexPath KTTableView::indexPathForModelRow(int row) const
{
    return rows->indexPathAt(row);
}

quint64 KTTableView::generationOfSection(int section) const
{
    return generations.value(section);
}

void KTTableView::reloadData()
{
    const QList<int> counts = countsFromSource();
    const int sectionsBefore = rows->sectionCount();
    // Renewed before the model resets, so whatever the reset wakes up already reads the new
    // generations.
    generations = QList<quint64>(counts.size(), ++lastGeneration);
    rows->reset(counts);
    if (rows->sectionCount() != sectionsBefore)
        emit sectionCountChanged();
    // The selection is kept by position, not by content: it survives a reload as long as its
    // section and row still exist.
    if (rows->flatIndex(selectedRow) < 0)
        selectedRow = {};
}

void KTTableView::reloadSection(int section)
{
    // Only a section the model already has can be reloaded; a change in the number of sections
    // needs reloadData().
    if (!source || section < 0 || section >= rows->sectionCount())
        return;
    renewSection(section);
    rows->replaceSection(section, std::max(0, source->numberOfRowsInSection(this, section)));
    if (rows->flatIndex(selectedRow) < 0)
        selectedRow = {};
}

void KTTableView::deleteRowsAtIndexPaths(const QList<KTIndexPath> &indexPaths)
{
    // Paths name rows as they were before the call, so the last goes first. Deleting rows 1 and 3
    // in rising order would turn row 3 into row 2 before its turn came.
    QList<KTIndexPath> lastFirst = indexPaths;
    std::sort(lastFirst.begin(), lastFirst.end(), [this](const KTIndexPath &a, const KTIndexPath &b) {
        return rows->flatIndex(a) > rows->flatIndex(b);
    });
    for (const KTIndexPath &path : std::as_const(lastFirst)) {
        if (path == selectedRow)
            selectedRow = {};
        renewSection(path.section);
        rows->removeRow(path);
    }
}

void KTTableView::insertRowsAtIndexPaths(const QList<KTIndexPath> &indexPaths)
{
    // Paths name places as they will be after the call, so the first goes first. Inserting at 1
    // and 3 into A B C gives A x B C and then A x B y C. Section and row are compared directly
    // because the new rows have no flat number yet.
    QList<KTIndexPath> firstFirst = indexPaths;
    std::sort(firstFirst.begin(), firstFirst.end(), [](const KTIndexPath &a, const KTIndexPath &b) {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    });
    for (const KTIndexPath &path : std::as_const(firstFirst)) {
        renewSection(path.section);
        rows->insertRow(path);
    }
}

int KTTableView::numberOfSections() const
{
    return rows->sectionCount();
}

int KTTableView::numberOfRowsInSection(int section) const
{
    return rows->rowsInSection(section);
}

KTTableViewCell *KTTableView::cellForRowAtIndexPath(const KTIndexPath &indexPath) const
{
    const int flat = rows->flatIndex(indexPath);
    if (!listView || flat < 0)
        return nullptr;
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(listView, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, flat));
    auto *cell = qobject_cast<KTTableViewCell *>(item);
    // The cell's own path must agree, so a cell still carrying another row's path is not returned.
    // Rows for which the view has built no item give null as well.
    return cell && cell->indexPath() == indexPath ? cell : nullptr;
}

QList<KTTableViewCell *> KTTableView::visibleCells() const
{
    QList<KTTableViewCell *> cells;
    auto *content = listView ? listView->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return cells;
    const QRectF viewport = listView->boundingRect();
    // The content item can also hold headers, highlights, cells kept for reuse and cells built
    // outside the viewport. The checks below drop these, and the sort is needed because child
    // order need not be row order.
    for (QQuickItem *child : content->childItems()) {
        auto *cell = qobject_cast<KTTableViewCell *>(child);
        if (!cell || !cell->isVisible() || cellForRowAtIndexPath(cell->indexPath()) != cell)
            continue;
        if (cell->mapRectToItem(listView, cell->boundingRect()).intersects(viewport))
            cells.append(cell);
    }
    std::sort(cells.begin(), cells.end(), [this](const KTTableViewCell *a, const KTTableViewCell *b) {
        return rows->flatIndex(a->indexPath()) < rows->flatIndex(b->indexPath());
    });
    return cells;
}

KTIndexPath KTTableView::indexPathForCell(const KTTableViewCell *cell) const
{
    // A cell the view no longer uses for its path gets an invalid path instead of a stale one.
    if (!cell || cellForRowAtIndexPath(cell->indexPath()) != cell)
        return {};
    return cell->indexPath();
}

void KTTableView::selectRowAtIndexPath(const KTIndexPath &indexPath)
{
    // A path without a row clears the selection. Only visible cells are updated here, since
    // fillCell() sets the state of the others when they are filled, and the delegate is not told.
    selectedRow = rows->flatIndex(indexPath) < 0 ? KTIndexPath() : indexPath;
    for (KTTableViewCell *cell : visibleCells())
        cell->setSelected(cell->indexPath() == selectedRow);
}

void KTTableView::deselectRow()
{
    selectRowAtIndexPath({});
}

void KTTableView::scrollToRowAtIndexPath(const KTIndexPath &indexPath, KTTableViewScrollPosition position, bool animated)
{
    const int flat = rows->flatIndex(indexPath);
    if (!listView || flat < 0)
        return;
    stopAnimation();
    const QPointF from = contentOffset();
    // The view jumps first to reveal the destination, then is put back and animated. With an
    // origin of -40 and contentY at 160, from is 200; a jump to 560 makes to 600. Writing back 200
    // - 40 restores 160, and the animation ends at 600 - 40 = 560.
    QMetaObject::invokeMethod(listView, "positionViewAtIndex", Q_ARG(int, flat), Q_ARG(int, viewPosition(position)));
    if (!animated)
        return;
    // The view knows where the row goes; the move there is ours, so it can be animated.
    const QPointF to = contentOffset();
    listView->setProperty("contentX", from.x() + origin().x());
    listView->setProperty("contentY", from.y() + origin().y());
    setContentOffset(to, true);
}

QPointF KTTableView::origin() const
{
    // List and grid views may place their first content at a position other than zero, so raw
    // contentX and contentY are not offsets from the start. Reads subtract this origin and writes
    // add it back.
    return QPointF(number(listView, "originX"), number(listView, "originY"));
}

QPointF KTTableView::contentOffset() const
{
    return QPointF(number(listView, "contentX"), number(listView, "contentY")) - origin();
}

void KTTableView::setContentOffset(const QPointF &offset, bool animated)
{
    if (animated) {
        // Only an animated move reports its end to the delegate, and only if it runs to the end.
        // The offset is not bounded here in either case.
        animateContentOffset(offset, kScrollAnimationSeconds, QEasingCurve::InOutQuad, [this] {
            if (listener)
                listener->scrollViewDidEndScrollingAnimation(this);
        });
        return;
    }
    stopAnimation();
    if (!listView)
        return;
    listView->setProperty("contentX", offset.x() + origin().x());
    listView->setProperty("contentY", offset.y() + origin().y());
}

void KTTableView::animateContentOffset(const QPointF &offset, double seconds, const QEasingCurve &curve,
                                       std::function<void()> completion)
{
    stopAnimation();
    // Without a view nothing moves and the completion does not run.
    if (!listView)
        return;
    const QPointF target = offset + origin();
    auto *group = new QParallelAnimationGroup(this);
    for (const auto &[property, value] : {std::pair{"contentX", target.x()}, std::pair{"contentY", target.y()}}) {
        auto *animation = new QPropertyAnimation(listView, property, group);
        animation->setEndValue(value);
        animation->setDuration(std::max(0, int(std::lround(seconds * 1000))));
        animation->setEasingCurve(curve);
        group->addAnimation(animation);
    }
    // Finished, not stopped: a replaced scroll never runs the completion of the one it replaced.
    connect(group, &QAbstractAnimation::finished, this, [completion = std::move(completion)] {
        if (completion)
            completion();
    });
    // Stored before the start because a group of zero length finishes inside start(), and its
    // completion may begin another scroll that this assignment would otherwise overwrite.
    scrollAnimation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void KTTableView::stopAnimation()
{
    if (scrollAnimation)
        scrollAnimation->stop();
    scrollAnimation = nullptr;
}

QSizeF KTTableView::contentSize() const
{
    return QSizeF(number(listView, "contentWidth"), number(listView, "contentHeight"));
}

QSizeF KTTableView::viewportSize() const
{
    return listView ? listView->size() : QSizeF();
}

QPointF KTTableView::maximumContentOffset() const
{
    const QSizeF content = contentSize();
    const QSizeF viewport = viewportSize();
    // Content 900 high in a viewport of 600 can scroll by 300. Content shorter than the viewport
    // gives 0, never a negative limit, which the clamps in restingOffsetAfterFlick() depend on.
    return QPointF(std::max<qreal>(0, content.width() - viewport.width()),
                   std::max<qreal>(0, content.height() - viewport.height()));
}

bool KTTableView::isDragging() const
{
    return listView && listView->property("dragging").toBool();
}

bool KTTableView::scrollsHorizontally() const
{
    if (!listView)
        return false;
    // A property the view lacks reads as an invalid variant, so the kind of view shows in what it
    // has: a ListView has an orientation, a GridView a flow. For a view with neither, the content
    // size decides.
    const QVariant orientation = listView->property("orientation");
    if (orientation.isValid())
        return orientation.toInt() == Qt::Horizontal;
    // A GridView that flows top to bottom scrolls sideways.
    const QVariant flow = listView->property("flow");
    if (flow.isValid())
        return flow.toInt() == 1;
    return contentSize().width() > viewportSize().width();
}

bool KTTableView::scrollsVertically() const
{
    if (!listView)
        return false;
    // A list or grid scrolls along exactly one axis, while a view without these properties may
    // scroll along both or neither.
    if (listView->property("orientation").isValid() || listView->property("flow").isValid())
        return !scrollsHorizontally();
    return contentSize().height() > viewportSize().height();
}

QPointF KTTableView::restingOffsetAfterFlick(QPointF viewVelocity) const
{
    QPointF offset = contentOffset();
    if (!listView)
        return offset;
    // At least 1, so a view without this property does not cause a division by zero.
    const qreal deceleration = std::max<qreal>(1, number(listView, "flickDeceleration"));
    const qreal fastest = number(listView, "maximumFlickVelocity");
    const QPointF farthest = maximumContentOffset();
    // The view slows at a constant rate, so it travels v² / 2a before it stops.
    auto travel = [&](qreal velocity) {
        const qreal speed = fastest > 0 ? std::clamp(velocity, -fastest, fastest) : velocity;
        // Multiplying by the absolute value keeps the direction. At 1500 pixels per second and a
        // deceleration of 1500, the travel is 1500 * 1500 / 3000 = 750 pixels, and -1500 gives
        // -750.
        return speed * std::abs(speed) / (2 * deceleration);
    };
    if (scrollsHorizontally())
        offset.setX(std::clamp(offset.x() + travel(viewVelocity.x()), 0.0, farthest.x()));
    if (scrollsVertically())
        offset.setY(std::clamp(offset.y() + travel(viewVelocity.y()), 0.0, farthest.y()));
    return offset;
}

void KTTableView::dragDidEnd(QPointF viewVelocity)
{
    const QPointF released = contentOffset();
    QPointF target = restingOffsetAfterFlick(viewVelocity);
    if (listener)
        listener->scrollViewWillEndDragging(this, viewVelocity / 1000.0, &target);
    // The view starts its own flick once this drag has ended; the move to the target replaces
    // it right after, so the list always stops where the delegate was told or chose.
    settling = true;
    QMetaObject::invokeMethod(
        this, [this, target, released, viewVelocity] { settle(target, released, viewVelocity); }, Qt::QueuedConnection);
}

void KTTableView::settle(QPointF target, QPointF released, QPointF viewVelocity)
{
    // A new drag that began in between has the list now.
    if (!settling)
        return;
    if (listView)
        QMetaObject::invokeMethod(listView, "cancelFlick");
    settling = false;
    decelerating = false;
    // A target at the release offset stops the list there; a scroll the delegate started from
    // its callback goes on.
    if (std::hypot(target.x() - released.x(), target.y() - released.y()) < 0.5)
        return;
    const QPointF distance = target - contentOffset();
    const qreal length = std::hypot(distance.x(), distance.y());
    // A constant deceleration from the release speed covers the distance in 2d / v.
    const qreal speed = std::max<qreal>(1, std::hypot(viewVelocity.x(), viewVelocity.y()));
    // Covering 300 pixels from 1500 per second takes 2 * 300 / 1500 = 0.4 seconds. The limits keep
    // short moves from looking like jumps and slow releases from dragging on: 100 pixels at 2000
    // would be 0.1 and becomes 0.15.
    const double seconds = std::clamp(2 * length / speed, 0.15, 1.0);
    decelerating = true;
    animateContentOffset(target, seconds, QEasingCurve::OutQuad, [this] {
        decelerating = false;
        if (listener)
            listener->scrollViewDidEndDecelerating(this);
    });
}

void KTTableView::viewDidScroll()
{
    if (isDragging()) {
        dragSamples.append({dragClock.elapsed(), contentOffset()});
        // Only the newest samples matter to releaseVelocity(), so the oldest is dropped once there
        // are more than 32.
        if (dragSamples.size() > 32)
            dragSamples.removeFirst();
    }
    if (listener)
        listener->scrollViewDidScroll(this);
}

void KTTableView::viewDragDidBegin()
{
    stopAnimation();
    // Stopping the animation skips its completion, which would have cleared this flag, so it is
    // cleared here.
    decelerating = false;
    settling = false;
    dragClock.start();
    // The starting point is sample zero, so a drag with a single later movement still has two
    // points to measure between.
    dragSamples = {{0, contentOffset()}};
    if (listener)
        listener->scrollViewWillBeginDragging(this);
}

void KTTableView::viewDragDidEnd()
{
    dragDidEnd(releaseVelocity());
}

QPointF KTTableView::releaseVelocity() const
{
    // The movement of the last tenth of a second; a finger that stood still for that long
    // lets go without speed.
    constexpr qint64 window = 100;
    const qint64 now = dragClock.isValid() ? dragClock.elapsed() : 0;
    QList<std::pair<qint64, QPointF>> recent;
    for (const auto &sample : dragSamples) {
        if (now - sample.first <= window)
            recent.append(sample);
    }
    // Two samples at different times are needed, or the division below would be by zero. Offsets
    // of 100 at 20 ms and 190 at 80 ms give 90 / 0.06 = 1500 pixels per second.
    if (recent.size() < 2 || recent.last().first == recent.first().first)
        return {};
    const qreal seconds = (recent.last().first - recent.first().first) / 1000.0;
    return (recent.last().second - recent.first().second) / seconds;
}

QString KTTableView::titleForHeaderInSection(int section)
{
    return source ? source->titleForHeaderInSection(this, section) : QString();
}

QString KTTableView::titleForFooterInSection(int section)
{
    return source ? source->titleForFooterInSection(this, section) : QString();
}

qreal KTTableView::heightForHeaderInSection(int section)
{
    return listener ? listener->heightForHeaderInSection(this, section) : 0;
}

qreal KTTableView::heightForFooterInSection(int section)
{
    return listener ? listener->heightForFooterInSection(this, section) : 0;
}

void KTTableView::fillCell(KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    // Set on each fill, since a reused cell may still show the selection of the row it held
    // before.
    cell->setSelected(indexPath.isValid() && indexPath == selectedRow);
    if (source && indexPath.isValid())
        source->cellForRowAtIndexPath(this, cell, indexPath);
}

void KTTableView::cellWasTapped(const KTIndexPath &indexPath)
{
    // Ignores a tap on a row that has been removed by the time it arrives.
    if (rows->flatIndex(indexPath) < 0)
        return;
    // Selected before the delegate is told, so a deselectRow() call from its callback takes
    // effect.
    selectRowAtIndexPath(indexPath);
    if (listener)
        listener->didSelectRowAtIndexPath(this, indexPath);
}

bool KTTableView::canEditRowAtIndexPath(const KTIndexPath &indexPath)
{
    return source && rows->flatIndex(indexPath) >= 0 && source->canEditRowAtIndexPath(this, indexPath);
}

void KTTableView::commitDelete(const KTIndexPath &indexPath)
{
    // The check also guarantees a source for the next line. The row stays in the model until
    // deleteRowsAtIndexPaths() or a reload takes it out.
    if (canEditRowAtIndexPath(indexPath))
        source->commitEditingStyle(this, KTTableViewCellEditingStyle::Delete, indexPath);
}
