/*
 * Parses property lists with libplist and copies the node tree into Qt values. readFile passes the
 * file's bytes to fromData, which parses them, converts the tree and frees it. toVariant chooses
 * the conversion by node type; for containers it calls toMap or toList, which call it back one
 * level deeper. The results are copies, so they outlive the tree.
 */
#include "KTPropertyList.h"

#include <QDateTime>
#include <QFile>

#include <plist/plist.h>

#include <cstdlib>

namespace {
// Description files are small; a bound keeps a hostile file from filling memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// Nesting beyond any real description; deeper values are dropped rather than recursed into.
constexpr int kMaxDepth = 64;

// Takes a string that libplist allocated.
QString takeString(char *text)
{
    // The text is copied before its buffer is released. A null pointer gives a null QString, and
    // free accepts it.
    QString value = QString::fromUtf8(text);
    free(text);
    return value;
}

QVariant toVariant(plist_t node, int depth);

QVariantMap toMap(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        // A null value marks the end of the dictionary.
        if (!value) {
            free(key);
            break;
        }
        map.insert(takeString(key), toVariant(value, depth + 1));
    }
    // The iterator belongs to the caller; the values it returned belong to the tree and are
    // released with the root.
    free(iter);
    return map;
}

QVariantList toList(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t size = plist_array_get_size(node);
    for (uint32_t i = 0; i < size; ++i)
        list.append(toVariant(plist_array_get_item(node, i), depth + 1));
    return list;
}

QVariant toVariant(plist_t node, int depth)
{
    // The root has depth 0, so values at depth 64 are still converted and those at 65 become
    // invalid.
    if (depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: return toMap(node, depth);
    case PLIST_ARRAY: return toList(node, depth);
    case PLIST_STRING:
    case PLIST_KEY: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        return takeString(text);
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        // This libplist version stores negative integers here too, as two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast brings the sign back: a value with all 64 bits set becomes -1.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        // Seconds count from the start of 2001, and microseconds are cut to whole milliseconds:
        // 1500 adds 1 ms.
        return epoch.addSecs(seconds).addMSecs(microseconds / 1000);
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // The length is given because the data may contain zero bytes.
        QByteArray value(bytes, qsizetype(length));
        free(bytes);
        return value;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return qint64(value);
    }
    case PLIST_NONE: break;
    }
    return {};
}
}

QVariant KTPropertyList::fromData(const QByteArray &data)
{
    // The size limit also keeps the cast to uint32_t below from losing bits.
    if (data.isEmpty() || data.size() > kMaxFileSize)
        return {};
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return {};
    QVariant value = toVariant(root, 0);
    plist_free(root);
    return value;
}

QVariant KTPropertyList::readFile(const QString &path)
{
    QFile file(path);
    // The size is tested before reading, so an oversized file is not loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return {};
    return fromData(file.readAll());
}
