#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A view whose content comes from the layout file named after its class and the device
// ("KTProgressTimerView_iphone", "..._ipad"). The layout's root is `view`; the lists it names
// viewsToMakeBold, viewsToMakeBlack and viewsToMakeBook get those faces. The layout loads when
// the scene that declares the view completes it: it needs the scene's engine.
class KTBaseView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view NOTIFY viewChanged)

public:
    explicit KTBaseView(QQuickItem *parent = nullptr);

    QQuickItem *view() const { return content; }
    // The layout file this view loads on this device.
    QString layoutName() const;

    static void setFontNamed(const QString &name, const QList<QQuickItem *> &views);
    void setViewsToMakeBold(const QList<QQuickItem *> &views);
    void setViewsToMakeBlack(const QList<QQuickItem *> &views);
    void setViewsToMakeBook(const QList<QQuickItem *> &views);

signals:
    void viewChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void _setup();

private:
    QPointer<QQuickItem> content;
};
