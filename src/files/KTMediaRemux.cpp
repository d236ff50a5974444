// The remuxer behind KTMediaComposition, built as a module of its own so that the application
// loads FFmpeg's libraries only when an older installation is imported, not at every launch.

#include <QFile>
#include <QFileInfo>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kBufferSize = 64 * 1024;

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

int readFile(void *opaque, uint8_t *buffer, int size)
{
    const qint64 count = static_cast<QFile *>(opaque)->read(reinterpret_cast<char *>(buffer), size);
    if (count < 0)
        return AVERROR(EIO);
    return count == 0 ? AVERROR_EOF : int(count);
}

// A template because later libavformat versions pass the buffer as const.
template <class Byte>
int writeFile(void *opaque, Byte *buffer, int size)
{
    return static_cast<QFile *>(opaque)->write(reinterpret_cast<const char *>(buffer), size) == size ? size : AVERROR(EIO);
}

int64_t seekFile(void *opaque, int64_t offset, int whence)
{
    auto *file = static_cast<QFile *>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return file->size();
    case SEEK_SET: break;
    case SEEK_CUR: offset += file->pos(); break;
    case SEEK_END: offset += file->size(); break;
    default: return AVERROR(EINVAL);
    }
    return file->seek(offset) ? offset : AVERROR(EIO);
}

// A QFile as libavformat's byte stream: Qt resources read like files, and no protocol is ever
// parsed out of a name.
class FileStream
{
public:
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;
    explicit FileStream(const QString &path) : file(path) {}
    ~FileStream()
    {
        if (!io)
            return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }

    bool open(QIODevice::OpenMode mode)
    {
        if (!file.open(mode | QIODevice::Unbuffered))
            return false;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferSize));
        const bool writing = mode & QIODevice::WriteOnly;
        io = buffer ? avio_alloc_context(buffer, kBufferSize, writing, &file, readFile, writeFile, seekFile) : nullptr;
        if (!io)
            av_free(buffer);
        return io;
    }
    AVIOContext *context() const { return io; }
    // Flushed to the disk, so that the renamed file is whole even after a power cut.
    bool commit()
    {
        if (!file.flush() || ::fsync(file.handle()) != 0)
            return false;
        file.close();
        return file.error() == QFile::NoError;
    }

private:
    QFile file;
    AVIOContext *io = nullptr;
};

// One source: its chosen stream, where that stream goes in the output, and its next packet.
struct Input {
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input()
    {
        av_packet_free(&packet);
        avformat_close_input(&format);
    }

    std::unique_ptr<FileStream> stream;
    AVFormatContext *format = nullptr;
    AVStream *source = nullptr;
    AVStream *target = nullptr;
    AVPacket *packet = nullptr;
    bool pending = false;
    int64_t time = 0; // of the pending packet, in the source's time base

    // Reads on to the next packet of the chosen stream; false with the reason on a read error.
    bool advance(QString &error)
    {
        pending = false;
        for (;;) {
            const int result = av_read_frame(format, packet);
            if (result == AVERROR_EOF)
                return true;
            if (result < 0) {
                error = QStringLiteral("cannot read a source: ") + avError(result);
                return false;
            }
            if (packet->stream_index == source->index)
                break;
            av_packet_unref(packet);
        }
        // A packet without times is placed right after the one before it.
        if (packet->dts != AV_NOPTS_VALUE)
            time = packet->dts;
        else if (packet->pts != AV_NOPTS_VALUE)
            time = packet->pts;
        pending = true;
        return true;
    }
};

struct Output {
    Output() = default;
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    ~Output() { avformat_free_context(format); }

    std::unique_ptr<FileStream> stream;
    AVFormatContext *format = nullptr;
};

// Local files and Qt resources only.
QString sourcePath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString openInput(Input &input, const QUrl &url, AVMediaType type)
{
    const QString path = sourcePath(url);
    if (path.isEmpty())
        return QStringLiteral("not a local file or resource: ") + url.toDisplayString();
    input.stream = std::make_unique<FileStream>(path);
    if (!input.stream->open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + path;
    input.format = avformat_alloc_context();
    input.packet = av_packet_alloc();
    if (!input.format || !input.packet)
        return QStringLiteral("out of memory");
    input.format->pb = input.stream->context();
    // The bare name still lets probing use the extension; a ":/" resource path would read as an unknown protocol.
    int result = avformat_open_input(&input.format, QFileInfo(path).fileName().toUtf8().constData(), nullptr, nullptr);
    if (result >= 0)
        result = avformat_find_stream_info(input.format, nullptr);
    if (result < 0)
        return QStringLiteral("not a media file: ") + path + QStringLiteral(" (") + avError(result) + QLatin1Char(')');
    const int index = av_find_best_stream(input.format, type, -1, -1, nullptr, 0);
    if (index < 0)
        return QStringLiteral("no %1 track in %2").arg(QString::fromLatin1(av_get_media_type_string(type)), path);
    input.source = input.format->streams[index];
    return {};
}

QString addStream(Output &output, Input &input)
{
    input.target = avformat_new_stream(output.format, nullptr);
    if (!input.target)
        return QStringLiteral("out of memory");
    const int result = avcodec_parameters_copy(input.target->codecpar, input.source->codecpar);
    if (result < 0)
        return avError(result);
    // The source container's tag may mean nothing in MP4; the muxer picks its own.
    input.target->codecpar->codec_tag = 0;
    input.target->time_base = input.source->time_base;
    return {};
}

QString openOutput(Output &output, const QString &path, const std::vector<Input *> &inputs)
{
    int result = avformat_alloc_output_context2(&output.format, nullptr, "mp4", nullptr);
    if (result < 0)
        return avError(result);
    for (Input *input : inputs) {
        if (const QString failure = addStream(output, *input); !failure.isEmpty())
            return failure;
    }
    output.stream = std::make_unique<FileStream>(path);
    if (!output.stream->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + path;
    output.format->pb = output.stream->context();
    output.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    result = avformat_write_header(output.format, nullptr);
    return result < 0 ? QStringLiteral("cannot start the MP4 file: ") + avError(result) : QString();
}

// The source whose pending packet comes first in time, so the file is written in time order.
Input *earliest(const std::vector<Input *> &inputs)
{
    Input *first = nullptr;
    for (Input *input : inputs) {
        if (input->pending && (!first || av_compare_ts(input->time, input->source->time_base, first->time,
                                                       first->source->time_base) < 0))
            first = input;
    }
    return first;
}

QString copyPackets(Output &output, const std::vector<Input *> &inputs)
{
    QString error;
    for (Input *input : inputs) {
        if (!input->advance(error))
            return error;
    }
    while (Input *next = earliest(inputs)) {
        AVPacket *packet = next->packet;
        av_packet_rescale_ts(packet, next->source->time_base, next->target->time_base);
        packet->stream_index = next->target->index;
        packet->pos = -1;
        const int result = av_interleaved_write_frame(output.format, packet);
        if (result < 0)
            return QStringLiteral("cannot write a packet: ") + avError(result);
        if (!next->advance(error))
            return error;
    }
    const int result = av_write_trailer(output.format);
    if (result < 0)
        return QStringLiteral("cannot finish the MP4 file: ") + avError(result);
    return output.stream->commit() ? QString() : QStringLiteral("cannot write the MP4 file");
}

// Empty on success, else the reason.
QString remux(const QUrl &video, const QUrl &audio, const QString &path)
{
    if (video.isEmpty() && audio.isEmpty())
        return QStringLiteral("nothing to compose");
    Input videoInput, audioInput;
    std::vector<Input *> inputs;
    if (!video.isEmpty()) {
        if (const QString failure = openInput(videoInput, video, AVMEDIA_TYPE_VIDEO); !failure.isEmpty())
            return failure;
        inputs.push_back(&videoInput);
    }
    if (!audio.isEmpty()) {
        if (const QString failure = openInput(audioInput, audio, AVMEDIA_TYPE_AUDIO); !failure.isEmpty())
            return failure;
        inputs.push_back(&audioInput);
    }
    Output output;
    if (const QString failure = openOutput(output, path, inputs); !failure.isEmpty())
        return failure;
    return copyPackets(output, inputs);
}
}

// The module's one entry point: C linkage so that it can be looked up by name. Sources are
// encoded URLs (empty for none); a failure's reason goes to `error` as UTF-8.
extern "C" Q_DECL_EXPORT int kt_media_remux(const char *video, const char *audio, const char *target, char *error, int errorSize)
{
    const QString failure = remux(QUrl::fromEncoded(video), QUrl::fromEncoded(audio), QString::fromUtf8(target));
    if (failure.isEmpty())
        return 1;
    if (error && errorSize > 0)
        qstrncpy(error, failure.toUtf8().constData(), size_t(errorSize));
    return 0;
}
