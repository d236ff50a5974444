#pragma once

#include <QFont>
#include <QString>

class QQuickItem;

// The HelveticaNeue faces the screens ask for by name, drawn with Inter at the same weights.
namespace KTFonts {
inline const QString bold = QStringLiteral("HelveticaNeue-Bold");
inline const QString black = QStringLiteral("HelveticaNeue-Black");
inline const QString book = QStringLiteral("HelveticaNeue-Book");
inline const QString light = QStringLiteral("HelveticaNeue-Light");

// The face named, keeping the size of `sized`; a name outside the family keeps its own face.
QFont named(const QString &name, const QFont &sized);
QFont named(const QString &name, qreal pointSize);
}
