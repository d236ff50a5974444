#pragma once

#include <QString>
#include <QVariantMap>

class QObject;
class QQuickItem;

// Builds a helper scene (an overlay, an alert, a popover frame) in the QML engine of `context`.
namespace KTSceneObject {
// The scene's root object, owned by `owner`; null, with the errors logged, when it fails.
QObject *create(QQuickItem *context, const QString &identifier, QObject *owner, const QVariantMap &properties);
}
