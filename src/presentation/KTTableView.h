#pragma once

#include "KTIndexPath.h"
#include "KTTableViewDataSource.h"

#include <QAbstractItemModel>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

class KTTableViewCell;
class KTTableViewModel;
class QAbstractAnimation;

enum class KTTableViewScrollPosition { None, Top, Middle, Bottom };

// The table and collection view of the screens: a QML ListView or GridView (`view`, with
// `model: table.model` and a KTTableViewCell delegate, reuseItems on) whose rows, cells and
// scrolling are answered by a data source and a delegate in C++. Offsets are in points from the
// start of the content; velocities in points per millisecond.
class KTTableView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QAbstractItemModel *model READ model CONSTANT)
    // Scenes lay the last section's footer out after the rows with it.
    Q_PROPERTY(int sectionCount READ numberOfSections NOTIFY sectionCountChanged)

public:
    static constexpr double kScrollAnimationSeconds = 0.3;

    explicit KTTableView(QObject *parent = nullptr);
    ~KTTableView() override;

    QQuickItem *view() const { return listView; }
    void setView(QQuickItem *view);
    QAbstractItemModel *model() const;

    // The screen that fills and answers the list; neither is owned, and the screen clears them
    // before it goes.
    void setDataSource(KTTableViewDataSource *source);
    void setDelegate(KTTableViewDelegate *delegate);
    KTTableViewDataSource *dataSource() const { return source; }
    KTTableViewDelegate *delegate() const { return listener; }
    // Moves a screen that serves one table at a time from the table in `served` to `next`: the
    // old table forgets the screen, the new one takes it as data source and delegate. False when
    // `next` is already the one served.
    static bool serve(QPointer<KTTableView> &served, KTTableView *next, KTTableViewDataSource *source,
                      KTTableViewDelegate *delegate);

    // Asks the data source for every count again; every visible cell is filled anew.
    void reloadData();
    // Asks again for one section only: the other sections' cells stay as they are.
    void reloadSection(int section);
    void deleteRowsAtIndexPaths(const QList<KTIndexPath> &indexPaths);
    void insertRowsAtIndexPaths(const QList<KTIndexPath> &indexPaths);

    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    // The cell on screen for the row, or null when the row has no cell now.
    KTTableViewCell *cellForRowAtIndexPath(const KTIndexPath &indexPath) const;
    // The cells at least partly inside the view, in row order.
    QList<KTTableViewCell *> visibleCells() const;
    KTIndexPath indexPathForCell(const KTTableViewCell *cell) const;

    KTIndexPath indexPathForSelectedRow() const { return selectedRow; }
    void selectRowAtIndexPath(const KTIndexPath &indexPath);
    void deselectRow();
    void scrollToRowAtIndexPath(const KTIndexPath &indexPath, KTTableViewScrollPosition position, bool animated);

    QPointF contentOffset() const;
    void setContentOffset(const QPointF &offset, bool animated = false);
    // Moves the offset over the given time; the completion runs once, at the end, unless
    // another scroll or a drag replaces this one first.
    void animateContentOffset(const QPointF &offset, double seconds, const QEasingCurve &curve,
                              std::function<void()> completion = {});
    QSizeF contentSize() const;
    // The farthest offset the content can rest at.
    QPointF maximumContentOffset() const;
    bool isDragging() const;
    // Also while a drag's end is being turned towards the delegate's target.
    bool isDecelerating() const { return decelerating || settling; }

    // Scenes lay out section headers and footers with these: a section's footer goes above the
    // next section's header (in the ListView's section label), the last one in the view's footer.
    Q_INVOKABLE QString titleForHeaderInSection(int section);
    Q_INVOKABLE QString titleForFooterInSection(int section);
    Q_INVOKABLE qreal heightForHeaderInSection(int section);
    Q_INVOKABLE qreal heightForFooterInSection(int section);

    // From the cells. A section's generation changes whenever its rows are reloaded, inserted
    // or deleted, so a cell handed the same row again knows whether to be filled anew.
    KTIndexPath indexPathForModelRow(int row) const;
    quint64 generationOfSection(int section) const;
    void fillCell(KTTableViewCell *cell, const KTIndexPath &indexPath);
    void cellWasTapped(const KTIndexPath &indexPath);
    bool canEditRowAtIndexPath(const KTIndexPath &indexPath);
    void commitDelete(const KTIndexPath &indexPath);

    // The end of a drag, with the finger's velocity in pixels per second (Qt's unit): the
    // delegate hears it in points per millisecond with where the list would come to rest, may
    // move that target, and the list then decelerates to it in place of the view's own flick.
    void dragDidEnd(QPointF viewVelocity);
    // Where a flick at this velocity (pixels per second) would bring the list to rest.
    QPointF restingOffsetAfterFlick(QPointF viewVelocity) const;

signals:
    void viewChanged();
    void sectionCountChanged();

private slots:
    void viewDidScroll();
    void viewDragDidBegin();
    void viewDragDidEnd();

private:
    void settle(QPointF target, QPointF released, QPointF viewVelocity);
    QPointF releaseVelocity() const;
    void stopAnimation();
    QList<int> countsFromSource();
    void renewSection(int section);
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    QPointF origin() const;
    QSizeF viewportSize() const;

    QPointer<QQuickItem> listView;
    KTTableViewModel *rows;
    KTTableViewDataSource *source = nullptr;
    KTTableViewDelegate *listener = nullptr;
    KTIndexPath selectedRow;
    QList<quint64> generations;
    quint64 lastGeneration = 0;
    QPointer<QAbstractAnimation> scrollAnimation;
    bool decelerating = false;
    bool settling = false;
    QList<QMetaObject::Connection> viewConnections;
    // Offsets of the current drag with the time they were reached, for the release velocity.
    QElapsedTimer dragClock;
    QList<std::pair<qint64, QPointF>> dragSamples;
};
