#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// A composition of the first video track of one file and the first audio track of another,
// written into one MP4 file by remuxing (no re-encoding). Either source may be absent. A source
// is a local file or a Qt resource ("qrc:/..." or a file URL of a ":/..." path).
class KTMediaComposition
{
public:
    QUrl video;
    QUrl audio;

    // Writes the MP4 at `target` through `target`.part, renamed when complete. False, with the
    // reason, when nothing usable could be written: the part file is gone, an older target stays.
    bool exportSynchronously(const QString &target, QString *error = nullptr) const;
    // The same on a background queue; `done` (optional) runs on the main queue.
    void exportAsynchronously(const QString &target, std::function<void(bool ok, const QString &error)> done = {}) const;
};
