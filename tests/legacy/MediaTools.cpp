/*
 * Makes media by running the ffmpeg program and inspects media through libavformat, so a test can
 * compare container, streams and length with what it expects.
 */
#include "MediaTools.h"

#include <QFile>
#include <QProcess>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

bool MediaTools::ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    // A program that can't start, runs past 60 seconds, crashes or exits with a nonzero code gives
    // false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void MediaTools::PrintTo(const Stream &stream, std::ostream *out)
{
    *out << stream.type.toStdString() << '/' << stream.codec.toStdString();
}

MediaTools::Probe MediaTools::probe(const QString &path)
{
    Probe result;
    AVFormatContext *format = nullptr;
    // On failure libavformat frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        result.readable = true;
        result.container = QString::fromLatin1(format->iformat->name);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodecParameters *codec = format->streams[i]->codecpar;
            result.streams.append({QString::fromLatin1(av_get_media_type_string(codec->codec_type)),
                                   QString::fromLatin1(avcodec_get_name(codec->codec_id))});
        }
        // Duration counts in units of 1/AV_TIME_BASE second: 2500000 becomes 2.5. An unknown
        // duration is reported as 0.
        result.seconds = format->duration == AV_NOPTS_VALUE ? 0 : double(format->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&format);
    return result;
}
