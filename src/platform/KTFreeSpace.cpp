#include "KTFreeSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>

namespace {
// The path itself or its nearest ancestor that exists: a class folder is asked for before it is made.
QString existingAncestor(const QString &path)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!info.exists() && !info.isRoot())
        info.setFile(info.absolutePath());
    return info.absoluteFilePath();
}
}

qint64 KTFreeSpace::bytesAvailable(const QString &path)
{
    QStorageInfo storage(existingAncestor(path));
    if (!storage.isValid())
        return -1;
    qint64 available = storage.bytesAvailable();
    bool limited = false;
    const qint64 limit = qEnvironmentVariable(kLimitVariable).toLongLong(&limited);
    if (limited && limit >= 0 && (available < 0 || limit < available))
        available = limit;
    return available;
}

QString KTFreeSpace::text(qint64 bytes)
{
    return QLocale::c().formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeSIFormat);
}
