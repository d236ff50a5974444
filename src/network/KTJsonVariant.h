#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <string>
#include <unordered_map>

// JSON text straight to the QVariant tree that QJsonDocument::toVariant() would give (objects
// as QVariantMap, arrays as QVariantList, integers as qlonglong, other numbers as double, null
// as a QVariant holding nullptr), without QJsonDocument's intermediate tree: a large answer is
// parsed in about half the time.
namespace KTJsonVariant {
// The member names met so far, for a run of parses of objects of the same shapes: each name
// is then one shared QString instead of a new one in every object. Used by one thread at a time.
class KeyCache
{
public:
    // The shared name for these ASCII bytes, or a null QString once the cache is full.
    QString key(QByteArrayView ascii);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> keys;
};

// The object the text holds, or an invalid QVariant when the text is not exactly one
// well-formed JSON object. With a cache, member names are taken from it.
QVariant parseObject(QByteArrayView text, KeyCache *keys = nullptr);
}
