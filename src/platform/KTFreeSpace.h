#pragma once

#include <QString>

// The room left on the file system that holds a path, and the one way sizes read to users.
namespace KTFreeSpace {
// The environment variable that caps the free space every caller sees, in bytes, so that a
// full disk can be tried without filling one.
inline constexpr char kLimitVariable[] = "SAVORLANE_FREE_SPACE_LIMIT";

// Bytes an unprivileged writer may still use on the file system of `path` (its nearest existing
// folder when it does not exist yet), at most the limit above; -1 when it cannot be read.
qint64 bytesAvailable(const QString &path);
// "0 bytes", "812 bytes", "1.2 MB", "3.4 GB": decimal units, one decimal.
QString text(qint64 bytes);
}
