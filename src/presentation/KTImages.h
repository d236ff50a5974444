#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

// The app's images, asked for by the names the screens use ("radio_selected.png",
// "queue_pause_btn_top"). Each is a single-colour line drawing, resources/images/<name>.svg,
// tinted when drawn: the accent, or the muted grey for an unselected or unreached state.
namespace KTImages {
inline const QString kProvider = QStringLiteral("kt");

// The name without its ".png" and "@2x"/"@3x" ending: the drawing's file name.
QString baseName(const QString &name);
// Whether a drawing exists for the name.
bool exists(const QString &name);
// The image drawn at `size` (the drawing's own 24 by 24 when empty) in `tint`, or the image's
// own tint when that is invalid; a null image for a name without a drawing.
QImage named(const QString &name, QSize size = {}, const QColor &tint = {});
// The address an Image loads the named image from, in the engine that serve() was given.
QUrl url(const QString &name, const QColor &tint = {});
// Every name with a drawing, sorted.
QStringList names();
// Lets the engine's images load from url(); once per engine.
void serve(QQmlEngine *engine);
}
