#include "KTZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <unzip.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Few, large writes (bench_unzip: a few percent faster than 16 KiB).
constexpr unsigned kBufferSize = 256 * 1024;
constexpr uLong kEncryptedFlag = 1u << 0;
constexpr uLong kUtf8NameFlag = 1u << 11;
// A 32-bit size of all ones says the real one is in the Zip64 extra field.
constexpr ZPOS64_T kZip64Marker = 0xFFFFFFFFu;

struct ZipCloser {
    void operator()(void *zip) const { unzClose(zip); }
};
using ZipFile = std::unique_ptr<void, ZipCloser>;

// UTF-8 when flagged, and when the bytes decode as such (Info-ZIP writes UTF-8 without the
// flag); anything else was made with a legacy code page and is read as Latin-1.
QString decodeName(const QByteArray &raw, uLong flags)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8(raw);
    return (flags & kUtf8NameFlag) || !utf8.hasError() ? name : QString::fromLatin1(raw);
}

// The entry's place below the destination as plain parts; nothing for an absolute name, a
// drive letter or a ".." part, with either kind of slash.
std::optional<QStringList> relativeParts(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part != QLatin1String("."))
            parts.append(part);
    }
    return parts;
}

bool isWithin(const QString &path, const QString &root)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return !real.isEmpty() && (real == root || real.startsWith(root + QLatin1Char('/')));
}

// Debian 12's minizip (1.1) compares the 32-bit Zip64 markers with a 64-bit -1, so it never
// applies the Zip64 extra field: the entry's size is read from it here.
std::optional<ZPOS64_T> zip64UncompressedSize(const std::vector<char> &extra, uLong length)
{
    for (uLong at = 0; at + 4 <= length;) {
        const quint16 id = qFromLittleEndian<quint16>(extra.data() + at);
        const quint16 size = qFromLittleEndian<quint16>(extra.data() + at + 2);
        if (id == 0x0001 && size >= 8 && at + 12 <= length)
            return qFromLittleEndian<quint64>(extra.data() + at + 4);
        at += 4 + size;
    }
    return std::nullopt;
}

// minizip checks no CRC when it misread the size, so such entries are checked here.
class Crc32
{
public:
    void add(const char *data, size_t size)
    {
        static const std::array<quint32, 256> table = [] {
            std::array<quint32, 256> entries{};
            for (quint32 n = 0; n < 256; ++n) {
                quint32 c = n;
                for (int bit = 0; bit < 8; ++bit)
                    c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[n] = c;
            }
            return entries;
        }();
        for (size_t i = 0; i < size; ++i)
            value = table[(value ^ quint8(data[i])) & 0xFF] ^ (value >> 8);
    }
    quint32 result() const { return ~value; }

private:
    quint32 value = 0xFFFFFFFFu;
};

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Unpacks every entry into an empty folder of its own, never through a link.
class Extraction
{
public:
    explicit Extraction(const QString &folder) : root(folder), buffer(kBufferSize) {}

    bool run(const QString &archive)
    {
        const ZipFile zip(unzOpen64(QFile::encodeName(archive).constData()));
        if (!zip)
            return fail(QStringLiteral("%1 is not a readable zip archive").arg(archive));
        file = zip.get();
        int status = unzGoToFirstFile(file);
        while (status == UNZ_OK) {
            if (!extractCurrent())
                return false;
            status = unzGoToNextFile(file);
        }
        return status == UNZ_END_OF_LIST_OF_FILE || fail(QStringLiteral("the list of entries is damaged"));
    }

    QString reason;

private:
    bool fail(const QString &why)
    {
        reason = why;
        return false;
    }
    bool failEntry(const QString &name, const QString &why) { return fail(QLatin1Char('"') + name + QStringLiteral("\" ") + why); }

    bool extractCurrent()
    {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(file, &info, rawName.data(), uLong(rawName.size()), extra.data(), uLong(extra.size()), nullptr, 0)
            != UNZ_OK)
            return fail(QStringLiteral("an entry cannot be read"));
        const QByteArray raw(rawName.data(), qsizetype(info.size_filename));
        const QString name = decodeName(raw, info.flag);
        const auto parts = relativeParts(name);
        // A NUL would cut the name short on its way to the file system.
        if (!parts || raw.contains('\0'))
            return failEntry(name, QStringLiteral("would land outside the destination"));
        if (info.flag & kEncryptedFlag)
            return failEntry(name, QStringLiteral("is encrypted"));
        const mode_t mode = mode_t(info.external_fa >> 16);
        // A link entry could send later entries anywhere.
        if (S_ISLNK(mode))
            return failEntry(name, QStringLiteral("is a symbolic link"));
        const bool isDir = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')) || S_ISDIR(mode);
        if (isDir)
            return makeDirs(*parts, parts->size()) || failEntry(name, QStringLiteral("cannot be created as a folder"));
        if (parts->isEmpty())
            return failEntry(name, QStringLiteral("has no file name"));
        if (!makeDirs(*parts, parts->size() - 1))
            return failEntry(name, QStringLiteral("has a folder that cannot be created"));
        const QString path = root + QLatin1Char('/') + parts->join(QLatin1Char('/'));
        if (!isWithin(QFileInfo(path).path(), root))
            return failEntry(name, QStringLiteral("would land outside the destination"));
        // Without the Zip64 field minizip would read the wrong number of bytes (4 GiB or more).
        if (info.compressed_size == kZip64Marker)
            return failEntry(name, QStringLiteral("is too large for this minizip (Zip64 compressed size)"));
        if (info.uncompressed_size != kZip64Marker)
            return writeFile(path, name, info.uncompressed_size, std::nullopt);
        const auto size = zip64UncompressedSize(extra, info.size_file_extra);
        return size ? writeFile(path, name, *size, quint32(info.crc)) : failEntry(name, QStringLiteral("has no Zip64 size"));
    }

    // Each folder is made and checked to be a real folder, so no link is ever walked through.
    bool makeDirs(const QStringList &parts, qsizetype count) const
    {
        QString path = root;
        for (qsizetype i = 0; i < count; ++i) {
            path += QLatin1Char('/') + parts.at(i);
            const QByteArray encoded = QFile::encodeName(path);
            struct stat status {};
            if ((::mkdir(encoded.constData(), 0777) != 0 && errno != EEXIST) || ::lstat(encoded.constData(), &status) != 0
                || !S_ISDIR(status.st_mode))
                return false;
        }
        return true;
    }

    // `checkCrc`: the CRC to check here, for entries whose CRC minizip will not check.
    bool writeFile(const QString &path, const QString &name, ZPOS64_T declaredSize, std::optional<quint32> checkCrc)
    {
        if (unzOpenCurrentFile(file) != UNZ_OK)
            return failEntry(name, QStringLiteral("cannot be read (unsupported compression?)"));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const QString why = qt_error_string(errno);
            unzCloseCurrentFile(file);
            return failEntry(name, why);
        }
        Crc32 crc32;
        const bool copied = copyData(fd, name, checkCrc ? &crc32 : nullptr);
        // minizip checks the CRC only here, once the whole entry has been read.
        const int crc = unzCloseCurrentFile(file);
        const int closed = ::close(fd);
        if (!copied)
            return false;
        if (crc != UNZ_OK || (checkCrc && crc32.result() != *checkCrc))
            return failEntry(name, QStringLiteral("is corrupt (CRC mismatch)"));
        if (closed != 0)
            return failEntry(name, qt_error_string(errno));
        // A stream that ends early is never CRC-checked by minizip.
        return copiedSize == declaredSize || failEntry(name, QStringLiteral("is shorter than its declared size"));
    }

    bool copyData(int fd, const QString &name, Crc32 *crc32)
    {
        copiedSize = 0;
        for (;;) {
            const int read = unzReadCurrentFile(file, buffer.data(), kBufferSize);
            if (read < 0)
                return failEntry(name, QStringLiteral("is corrupt (error %1)").arg(read));
            if (read == 0)
                return true;
            if (!writeAll(fd, buffer.data(), size_t(read)))
                return failEntry(name, QStringLiteral("cannot be written: ") + qt_error_string(errno));
            if (crc32)
                crc32->add(buffer.data(), size_t(read));
            copiedSize += ZPOS64_T(read);
        }
    }

    QString root;
    std::vector<char> buffer;
    std::vector<char> rawName = std::vector<char>(65536);
    std::vector<char> extra = std::vector<char>(65536);
    unzFile file = nullptr;
    ZPOS64_T copiedSize = 0;
};

// Moves the unpacked entries into the destination, merging folders. Whatever is in the way
// (a file, a link) is replaced, never followed; a folder in the way of a file stops the move.
bool moveEntries(const QString &from, const QString &to, QString &reason)
{
    const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString source = from + QLatin1Char('/') + name;
        const QString target = to + QLatin1Char('/') + name;
        const QByteArray encodedSource = QFile::encodeName(source);
        const QByteArray encodedTarget = QFile::encodeName(target);
        struct stat existing {};
        const bool present = ::lstat(encodedTarget.constData(), &existing) == 0;
        const bool sourceIsDir = QFileInfo(source).isDir();
        if (present && sourceIsDir && S_ISDIR(existing.st_mode)) {
            if (!moveEntries(source, target, reason))
                return false;
            continue;
        }
        if (present && !sourceIsDir && S_ISDIR(existing.st_mode)) {
            reason = QStringLiteral("a folder is in the way of ") + target;
            return false;
        }
        if (present && sourceIsDir && ::unlink(encodedTarget.constData()) != 0) {
            reason = QStringLiteral("cannot replace ") + target + QStringLiteral(": ") + qt_error_string(errno);
            return false;
        }
        if (::rename(encodedSource.constData(), encodedTarget.constData()) != 0) {
            reason = QStringLiteral("cannot move into ") + target + QStringLiteral(": ") + qt_error_string(errno);
            return false;
        }
    }
    return true;
}

bool unpackInto(const QString &archive, const QString &destination, QString &reason)
{
    if (!QDir().mkpath(destination)) {
        reason = destination + QStringLiteral(" is not a folder");
        return false;
    }
    const QFileInfo target(QFileInfo(destination).canonicalFilePath());
    // A sibling of the destination: the same file system, so moving in is a rename.
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".unzip-XXXXXX"));
    if (!staging.isValid()) {
        reason = QStringLiteral("no room to unpack next to ") + destination + QStringLiteral(": ") + staging.errorString();
        return false;
    }
    Extraction extraction(QFileInfo(staging.path()).canonicalFilePath());
    if (!extraction.run(archive)) {
        reason = extraction.reason;
        return false;
    }
    return moveEntries(staging.path(), target.filePath(), reason);
}
}

bool KTZipArchive::unpack(const QString &archive, const QString &destination, QString *error)
{
    QString reason;
    if (unpackInto(archive, destination, reason))
        return true;
    if (error)
        *error = reason;
    return false;
}
