/*
 * Turns a nested QVariantMap into a property list and lays it out on disk as a folder that holds a
 * description file plus extra files. The XML text is the base form: the binary form is made by
 * parsing that same XML with libplist, so both carry the same values. write() picks one of the two
 * and passes the bytes to writeFile().
 */
#include "LegacyFolder.h"

#include "files/KTFileManager.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

#include <plist/plist.h>

#include <cstdlib>

namespace {
// Recurses through maps and lists. QVariantMap iterates in key order, so the same input gives the
// same text.
void writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        return;
    }
    case QMetaType::QVariantList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : value.toList())
            writeValue(xml, item);
        xml.writeEndElement();
        return;
    case QMetaType::Int:
    case QMetaType::LongLong: xml.writeTextElement(QStringLiteral("integer"), value.toString()); return;
    // Types without a case of their own end up here as text: a bool true becomes the string
    // "true", not a plist boolean.
    default: xml.writeTextElement(QStringLiteral("string"), value.toString()); return;
    }
}
}

QString LegacyFolder::recipesFolder()
{
    return KTFileManager::cachesPath() + QStringLiteral("/recipes");
}

QString LegacyFolder::path(const QString &name)
{
    return recipesFolder() + QLatin1Char('/') + name;
}

QByteArray LegacyFolder::xmlPropertyList(const QVariantMap &root)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, root);
    // Also closes the plist element, which is still open at this point.
    xml.writeEndDocument();
    return text;
}

QByteArray LegacyFolder::binaryPropertyList(const QVariantMap &root)
{
    const QByteArray xml = xmlPropertyList(root);
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    // Copies the bytes, so libplist's buffer can be freed on the next line.
    const QByteArray binary(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(node);
    return binary;
}

void LegacyFolder::write(const QString &name, const QVariantMap &description, const QMap<QString, QByteArray> &files, bool binary)
{
    const QString folder = path(name);
    QDir().mkpath(folder);
    // The description is named after its folder: "stew" gives stew/stew.plist. An entry in files
    // with that same name would replace it, as those are written afterwards.
    writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".plist"),
              binary ? binaryPropertyList(description) : xmlPropertyList(description));
    for (auto it = files.begin(); it != files.end(); ++it)
        writeFile(folder + QLatin1Char('/') + it.key(), it.value());
}

void LegacyFolder::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray LegacyFolder::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
