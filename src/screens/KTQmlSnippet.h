#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class QQmlContext;
class QQmlEngine;

// Objects made from a line of QML, so a screen can use a module's types (Qt Multimedia's
// player and video item) without linking or loading that module before it needs them.
namespace KTQmlSnippet {
// The object the scene makes, owned by the caller (C++ ownership), or nullptr when the scene
// fails or makes no object of the type `className` names; the failure is logged with `purpose`.
QObject *create(QQmlEngine *engine, QQmlContext *context, const QByteArray &scene, const char *className,
                const QString &purpose);
// A Qt Multimedia player with its sound output (a QMediaPlayer), made as `create` makes objects.
QObject *createPlayerWithSound(QQmlEngine *engine, QQmlContext *context, const QString &purpose);
}
