#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A place in a screen's scene for a child screen: when the screen loads, the embed segue
// `segue` builds the scene `destination` and the child fills this item from then on.
class KTContainerView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString segue READ segue WRITE setSegue NOTIFY segueChanged)
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY destinationChanged)

public:
    explicit KTContainerView(QQuickItem *parent = nullptr);

    QString segue() const { return identifier; }
    void setSegue(const QString &segue);
    QString destination() const { return scene; }
    void setDestination(const QString &destination);

signals:
    void segueChanged();
    void destinationChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString identifier;
    QString scene;
};
