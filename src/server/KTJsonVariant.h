#pragma once

#include <QByteArrayView>
#include <QVariant>

// JSON text straight to the QVariant tree that QJsonDocument::toVariant() would give (objects
// as QVariantMap, arrays as QVariantList, integers as qlonglong, other numbers as double, null
// as a QVariant holding nullptr), without QJsonDocument's intermediate tree: a large answer is
// parsed in about half the time.
namespace KTJsonVariant {
// The object the text holds, or an invalid QVariant when the text is not exactly one
// well-formed JSON object.
QVariant parseObject(QByteArrayView text);
}
