#pragma once

#include <QString>

// Unpacks zip archives (Zip64 included) with minizip, refusing anything unsafe.
namespace KTZipArchive {
// Unpacks every entry of `archive` into the folder `destination` (created when missing), next
// to what is already there; existing files are overwritten. The entries are first unpacked
// into a hidden sibling folder and moved in only when all of them are good, so a hostile
// name, a link entry, an encrypted, corrupt or truncated entry, or a failed write leaves the
// destination as it was. Only a failure while moving in (rare: a folder where a file should
// go) leaves part of the entries in it. False with the reason in `error`.
bool unpack(const QString &archive, const QString &destination, QString *error = nullptr);
}
