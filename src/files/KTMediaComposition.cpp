/*
 * Exports a video and an audio source to one MP4 through a remux function in a module that is
 * loaded when first needed. `exportSynchronously` has the module write a part file and renames it
 * over the target, and `exportAsynchronously` runs the same steps on a background queue. The
 * loaded function, or the reason loading failed, is shared by all exports behind a lock.
 */
#include "KTMediaComposition.h"

#include "platform/KTDispatch.h"
#include "platform/KTLoadableModule.h"

#include <QFile>
#include <QMutex>

#include <cstdio>

namespace {
using RemuxEntry = int (*)(const char *video, const char *audio, const char *target, char *error, int errorSize);

// Loaded once, on first use, and kept for the life of the process.
RemuxEntry remuxEntry(QString *failure)
{
    static QMutex lock;
    static RemuxEntry entry = nullptr;
    static QString loadFailure;
    QMutexLocker locker(&lock);
    // A failed load is not tried again: once `loadFailure` has text, later exports get the same
    // reason.
    if (!entry && loadFailure.isEmpty()) {
        const QList<QFunctionPointer> entries = KTLoadableModule::load(
            QStringLiteral("libsavorlane_media.so"), QStringLiteral(SAVORLANE_MEDIA_MODULE_DIR), {QStringLiteral("kt_media_remux")}, &loadFailure);
        if (!entries.isEmpty())
            entry = reinterpret_cast<RemuxEntry>(entries.constFirst());
    }
    *failure = loadFailure;
    return entry;
}

QString remux(const QUrl &video, const QUrl &audio, const QString &path)
{
    QString failure;
    const RemuxEntry entry = remuxEntry(&failure);
    if (!entry)
        return failure;
    char error[512] = {};
    // A nonzero result means success. The encoded strings are temporaries that end with this
    // statement, so their pointers are valid during the call alone.
    if (entry(video.toEncoded().constData(), audio.toEncoded().constData(), path.toUtf8().constData(), error, sizeof error))
        return {};
    return QString::fromUtf8(error);
}
}

bool KTMediaComposition::exportSynchronously(const QString &target, QString *error) const
{
    const QString part = target + QStringLiteral(".part");
    QString failure = remux(video, audio, part);
    // rename() replaces an older target in one step, so a reader sees the old file or the new one.
    if (failure.isEmpty() && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        failure = QStringLiteral("cannot move the MP4 file to ") + target;
    if (failure.isEmpty())
        return true;
    // Also reached when no part file was ever written; remove then just returns false.
    QFile::remove(part);
    if (error)
        *error = failure;
    return false;
}

void KTMediaComposition::exportAsynchronously(const QString &target, std::function<void(bool ok, const QString &error)> done) const
{
    // The composition is copied into the task, so the caller may destroy its own object right
    // away.
    KTDispatch::globalAsync(KTDispatch::Priority::Background, [composition = *this, target, done = std::move(done)] {
        QString error;
        const bool ok = composition.exportSynchronously(target, &error);
        if (done)
            KTDispatch::mainAsync([done, ok, error] { done(ok, error); });
    });
}
