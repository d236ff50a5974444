#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

// Builds folders of the older on-disk layout under caches/"recipes" for the tests.
namespace LegacyFolder {
QString recipesFolder();
QString path(const QString &name);

// The description as the XML property list the old app wrote.
QByteArray xmlPropertyList(const QVariantMap &root);
// The same description as a binary property list.
QByteArray binaryPropertyList(const QVariantMap &root);

// Creates the folder with its description file and the given files (name to content).
void write(const QString &name, const QVariantMap &description, const QMap<QString, QByteArray> &files = {}, bool binary = false);
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
}
