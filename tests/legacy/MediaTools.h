#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

// The ffmpeg command line to make media, and libavformat to look into what was written.
namespace MediaTools {
// Runs ffmpeg with the arguments (after "-v error -y"); true when it succeeded.
bool ffmpeg(const QStringList &arguments);

struct Stream {
    QString type;  // "video" or "audio"
    QString codec; // as libavcodec names it
    bool operator==(const Stream &) const = default;
};
void PrintTo(const Stream &stream, std::ostream *out);
struct Probe {
    bool readable = false;
    QString container;
    QList<Stream> streams;
    double seconds = 0;
};
Probe probe(const QString &path);
}
