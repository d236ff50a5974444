#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A row that centres its visible subviews horizontally, in subview order, `spacing` points
// apart; hidden subviews take no room. Only x is set: y and sizes stay the subviews' own.
class KTHorizUIView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit KTHorizUIView(QQuickItem *parent = nullptr);

    int spacing() const { return gap; }
    void setSpacing(int spacing);

    // Adds the view when it is not a subview yet, shows it, and lays out again.
    Q_INVOKABLE void addSubview(QQuickItem *view);
    // Hides the view (it keeps its place in the order) and lays out again.
    Q_INVOKABLE void removeSubview(QQuickItem *view);
    void layoutSubviews();

signals:
    void spacingChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;

private:
    int gap = 0;
};
