/*
 * Loads a whole WAV file into memory and walks its chunks until it meets the samples, skipping
 * chunks it does not need. The format must have been accepted before sample data is returned, and
 * nothing is resampled or converted. Each rejection writes its reason through the error pointer,
 * which therefore must not be null.
 */
#include "KTVoiceAudio.h"

#include <QFile>
#include <QtEndian>

namespace {
quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char *p) { return qFromLittleEndian<quint16>(p); }
}

QByteArray KTVoiceAudio::readWav(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        *error = path + QStringLiteral(" is not a WAV file");
        return {};
    }
    bool formatSeen = false;
    // Chunks follow the 12-byte header, each an id, a size and its data padded to even length.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = le32(bytes.constData() + at + 4);
        const qsizetype data = at + 8;
        // Compared with the bytes left, so a chunk claiming more than the file holds is refused
        // before anything in it is read.
        if (size > bytes.size() - data) {
            *error = path + QStringLiteral(" is cut short");
            return {};
        }
        if (id == "fmt " && size >= 16) {
            // Within the chunk, the channel count is at offset 2, the sample rate at 4 and the
            // bits per sample at 14.
            const char *f = bytes.constData() + data;
            const bool pcm = le16(f) == 1 || le16(f) == 0xFFFE;
            if (!pcm || le16(f + 2) != 1 || le32(f + 4) != quint32(kSampleRate) || le16(f + 14) != 16) {
                *error = path + QStringLiteral(" is not 16 kHz mono 16-bit PCM");
                return {};
            }
            formatSeen = true;
        } else if (id == "data") {
            if (!formatSeen) {
                *error = path + QStringLiteral(" has its samples before their format");
                return {};
            }
            // Drops a trailing odd byte, so 5 bytes give 4, or two whole samples.
            return bytes.mid(data, size & ~qsizetype(1));
        }
        at = data + size + (size & 1);
    }
    *error = path + QStringLiteral(" has no samples");
    return {};
}
