#pragma once

#include "KTIndexPath.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class KTTableView;

// The root of a list's cell delegate. The list hands it its table (the model's role) and its
// place among all rows (`index`) when it makes the cell, reuses it or moves it; the table's data
// source fills it whenever that is a row it does not show yet, or its section was reloaded. A tap selects the row; where the data source allows editing, a
// swipe towards the start reveals a delete area at the end, and a tap there deletes the row.
class KTTableViewCell : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged REQUIRED)
    Q_PROPERTY(int index READ modelRow WRITE setModelRow NOTIFY modelRowChanged REQUIRED)
    Q_PROPERTY(int section READ section NOTIFY indexPathChanged)
    Q_PROPERTY(int row READ row NOTIFY indexPathChanged)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(qreal swipeOffset READ swipeOffset NOTIFY swipeOffsetChanged)
    Q_PROPERTY(qreal deleteWidth READ deleteWidth WRITE setDeleteWidth NOTIFY deleteWidthChanged)

public:
    explicit KTTableViewCell(QQuickItem *parent = nullptr);

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    int modelRow() const { return rowInModel; }
    void setModelRow(int row);
    KTIndexPath indexPath() const { return path; }
    int section() const { return path.section; }
    int row() const { return path.row; }

    bool isSelected() const { return selected; }
    virtual void setSelected(bool selected);

    // How far the content is pushed towards the start (0 or negative); the scene binds its
    // content's x to it and lays the delete area out beneath, at the end.
    qreal swipeOffset() const { return offset; }
    bool isShowingDelete() const { return offset < 0 && !swiping; }
    qreal deleteWidth() const { return revealWidth; }
    void setDeleteWidth(qreal width);
    void hideDelete();

    // A press from the keyboard or a screen reader: the row is taken as a tap takes it.
    Q_INVOKABLE void activate();

    // Called before the data source fills the cell for a row, new or reused.
    virtual void prepareForReuse();

signals:
    void tableViewChanged();
    void modelRowChanged();
    void indexPathChanged();
    void selectedChanged();
    void swipeOffsetChanged();
    void deleteWidthChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void takeRow();
    void setSwipeOffset(qreal swipe);
    bool pressedOnDelete(QPointF position) const;

    QPointer<KTTableView> table;
    int rowInModel = -1;
    KTIndexPath path;
    quint64 filledGeneration = 0;
    bool selected = false;
    qreal offset = 0;
    qreal revealWidth = 80;
    QPointF pressPosition;
    qreal offsetAtPress = 0;
    bool pressed = false;
    bool moved = false;
    bool swiping = false;
};
