#pragma once

#include "KTIndexPath.h"

#include <QPointF>
#include <QString>

class KTTableView;
class KTTableViewCell;

enum class KTTableViewCellEditingStyle { None, Delete };

// What a list asks of the screen that fills it. Counts are asked again on every reload.
class KTTableViewDataSource
{
public:
    virtual ~KTTableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(KTTableView *) { return 1; }
    virtual int numberOfRowsInSection(KTTableView *tableView, int section) = 0;
    // Fills a cell the list created or reused for the row; it may have shown another row before.
    virtual void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) = 0;
    virtual QString titleForHeaderInSection(KTTableView *, int) { return {}; }
    virtual QString titleForFooterInSection(KTTableView *, int) { return {}; }
    virtual bool canEditRowAtIndexPath(KTTableView *, const KTIndexPath &) { return false; }
    virtual void commitEditingStyle(KTTableView *, KTTableViewCellEditingStyle, const KTIndexPath &) {}
};

// What a list tells the screen about selection and scrolling. Offsets are in points and
// velocities in points per millisecond.
class KTTableViewDelegate
{
public:
    virtual ~KTTableViewDelegate() = default;

    virtual qreal heightForHeaderInSection(KTTableView *, int) { return 0; }
    virtual qreal heightForFooterInSection(KTTableView *, int) { return 0; }
    virtual void didSelectRowAtIndexPath(KTTableView *, const KTIndexPath &) {}
    virtual void scrollViewDidScroll(KTTableView *) {}
    virtual void scrollViewWillBeginDragging(KTTableView *) {}
    // The list would come to rest at `targetContentOffset`; the delegate may move that target.
    virtual void scrollViewWillEndDragging(KTTableView *, QPointF /*velocity*/, QPointF * /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDecelerating(KTTableView *) {}
    virtual void scrollViewDidEndScrollingAnimation(KTTableView *) {}
};
