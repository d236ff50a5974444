/*
 * Downloads one file of a recipe to a temporary path and reports the outcome to the recipe and the
 * server data manager. resume() starts a transfer, pause() turns it into resume data, and cancel()
 * gives up both. Completions and delayed retries hold weak pointers and compare a generation
 * number, which starting, pausing a running task and cancelling all advance, so a late callback
 * cannot disturb a newer transfer. The item can also be archived and rebuilt, with its recipe
 * stored by identifier only.
 */
#include "KTQueueObject.h"

#include "files/KTFileManager.h"
#include "KTServerDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTConfig.h"
#include "platform/KTDispatch.h"
#include "platform/KTFreeSpace.h"
#include "platform/KTKeyedArchive.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"

#include <QCborArray>
#include <QCborMap>

#include <chrono>

const QString KTQueueObject::kRefusedNotification = QStringLiteral("onQueueObjectRefused");

namespace {
const QString kClassName = QStringLiteral("KTQueueObject");
const QString kRequestClassName = QStringLiteral("KTQueueRequest");

// A cancelled transfer deletes its partial file; so does one made from resume data and
// cancelled before it starts.
void discardResumeData(const QByteArray &resumeData)
{
    if (resumeData.isEmpty())
        return;
    KTServerDataManager::bgSession().downloadTaskWithResumeData(resumeData, {}, {})->cancel();
}

// The file's address: the recipe's folder and the file name as path components, so that no
// character of them can become a query or a fragment.
QUrl fileUrl(const QString &folder, const QString &file)
{
    QUrl url = KTConfig::contentBase();
    // No separator is added between the base path and the folder, so one of them has to bring the
    // slash. setPath() takes decoded text: a folder "a#b" stays in the path and is sent as
    // "a%23b".
    url.setPath(url.path() + folder + QLatin1Char('/') + file);
    return url;
}
}

QNetworkRequest KTQueueRequest::networkRequest() const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

QByteArray KTQueueRequest::encode() const
{
    // An array of two-element arrays keeps the headers in order, for example Accept and then
    // Content-Type.
    QCborArray pairs;
    for (const auto &[name, value] : headers)
        pairs.append(QCborArray{name, value});
    KTKeyedArchiver archiver(kRequestClassName);
    archiver.encodeString(QStringLiteral("url"), QString::fromUtf8(url.toEncoded()));
    archiver.encodeData(QStringLiteral("headers"), QCborValue(pairs).toCbor());
    return archiver.encodedData();
}

std::optional<KTQueueRequest> KTQueueRequest::decode(const QByteArray &data)
{
    const auto unarchiver = KTKeyedUnarchiver::open(data, kRequestClassName);
    if (!unarchiver)
        return std::nullopt;
    KTQueueRequest request;
    // A missing address becomes an empty URL, which startTask() later turns down.
    request.url = QUrl::fromEncoded(unarchiver->decodeString(QStringLiteral("url")).value_or(QString()).toUtf8());
    // Damaged CBOR is not an array, so toArray() is empty and the request simply has no headers.
    // The loop likewise skips a malformed pair and keeps the others.
    const QCborValue pairs = QCborValue::fromCbor(unarchiver->decodeData(QStringLiteral("headers")).value_or(QByteArray()));
    for (const QCborValue &pair : pairs.toArray()) {
        const QCborArray nameAndValue = pair.toArray();
        if (nameAndValue.size() == 2 && nameAndValue[0].isByteArray() && nameAndValue[1].isByteArray())
            request.headers.append({nameAndValue[0].toByteArray(), nameAndValue[1].toByteArray()});
    }
    return request;
}

std::shared_ptr<KTQueueObject> KTQueueObject::create()
{
    // Items must be owned by a shared_ptr: the callbacks rely on weak_from_this(), and pause() and
    // cancel() on shared_from_this().
    return std::shared_ptr<KTQueueObject>(new KTQueueObject());
}

std::shared_ptr<KTQueueObject> KTQueueObject::initWithRecipe(const std::shared_ptr<KTRecipe> &recipe, Asset asset)
{
    auto item = create();
    // The asset is set before the recipe because setRecipe() derives the file name and MIME type
    // from it.
    item->asset_ = asset;
    item->setRecipe(recipe);
    return item;
}

KTQueueObject::~KTQueueObject()
{
    // The progress object is shared and may outlive the item, so its handler is removed first.
    if (progress_)
        progress_->observeFractionCompleted({});
    if (task)
        task->cancel();
}

QString KTQueueObject::remoteFileName(Asset asset)
{
    // An empty name means the asset has no file to fetch; setRecipe() then leaves the item without
    // a request.
    switch (asset) {
    case Image: return QStringLiteral("beauty.jpg");
    case Loop: return QStringLiteral("loop.mov");
    case ClassPackage: return QStringLiteral("steps.zip");
    default: return {};
    }
}

QString KTQueueObject::mimeType(Asset asset)
{
    switch (asset) {
    case Image: return QStringLiteral("image/jpeg");
    case Loop: return QStringLiteral("video/quicktime");
    case ClassPackage: return QStringLiteral("application/zip");
    default: return {};
    }
}

QString KTQueueObject::temporaryFileSuffix(Asset asset)
{
    switch (asset) {
    case Image: return QStringLiteral("_beauty.jpg");
    case Loop: return QStringLiteral("_loop.mov");
    case ClassPackage: return QStringLiteral("_steps.zip");
    default: return {};
    }
}

QString KTQueueObject::temporaryFilePath() const
{
    const std::optional<QString> hrid = recipe_ ? recipe_->hrid() : std::nullopt;
    // The hrid comes from the server: encoded, a "/" in it cannot lead out of the folder.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(hrid.value_or(QString())));
    // For the hrid "a/b" and the loop this ends in "a%2Fb_loop.mov". Without an hrid only the
    // suffix would remain, the same for different recipes, but startTask() turns such an item away
    // first.
    return KTFileManager::downloadsPath() + QLatin1Char('/') + name + temporaryFileSuffix(asset_);
}

void KTQueueObject::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    if (recipe == recipe_)
        return;
    recipe_ = recipe;
    if (!recipe) {
        request_.reset();
        return;
    }
    const std::optional<QString> folder = recipe->dir();
    if (!folder)
        return;
    const QString remote = remoteFileName(asset_);
    if (remote.isEmpty()) {
        request_.reset();
        return;
    }
    const QByteArray type = mimeType(asset_).toLatin1();
    request_ = KTQueueRequest{fileUrl(*folder, remote), {{"Accept", type}, {"Content-Type", type}}};
}

bool KTQueueObject::_isActive() const
{
    return KTServerDataManager::active().get() == this;
}

void KTQueueObject::_cleanupProgress()
{
    if (progress_)
        progress_->observeFractionCompleted({});
    progress_.reset();
}

void KTQueueObject::observe(const std::shared_ptr<KTProgress> &progress)
{
    // Detaches the previous transfer's handler, so that only the current one reports progress.
    _cleanupProgress();
    progress_ = progress;
    if (!progress_)
        return;
    // Runs on the session's thread: the item may be gone by then.
    progress_->observeFractionCompleted([weak = weak_from_this()](double fraction) {
        const auto self = weak.lock();
        if (!self)
            return;
        // This call is made on the session's thread, not passed to the main thread as in pause().
        // `self` keeps the item alive while it runs.
        KTNotificationCenter::defaultCenter().post(QStringLiteral("onQueueObjectProgress"), self.get(),
                                                   {{QStringLiteral("fractionCompleted"), fraction}});
    });
}

void KTQueueObject::resume()
{
    if (status_ == Downloading)
        return;
    // The paused transfer's resume data is still on its way. Starting now would ignore what has
    // already arrived, so the wish is noted and the callback in pause() acts on it.
    if (awaitingResumeData) {
        resumeWhenDataArrives = true;
        return;
    }
    if (!KTServerDataManager::shouldResumeQueueObject(*this))
        return;
    // When startTask() fails it has already cancelled the item, so nothing is left to do here.
    if (!task && !startTask())
        return;
    if (task->state() != KTDownloadTask::State::Suspended)
        return;
    task->resume();
    status_ = Downloading;
    KTServerDataManager::resumeQueueObject(shared_from_this());
    if (recipe_)
        recipe_->queueObjectResume(*this);
}

bool KTQueueObject::startTask()
{
    // An item that cannot be downloaded is cancelled, which takes it out of the queue and tells
    // its recipe.
    if (!recipe_ || !recipe_->hrid() || !request_ || request_->url.isEmpty()) {
        cancel();
        return false;
    }
    const QString target = temporaryFilePath();
    // If `generation` goes from 4 to 5 here, the completion remembers 5. A pause then makes it 6,
    // so a late completion no longer matches and only deletes its file.
    const quint64 transfer = ++generation;
    auto destination = [target](const KTDownloadResponse &) { return target; };
    auto completion = [weak = weak_from_this(), transfer](const KTDownloadResponse &response, const QString &filePath,
                                                          const KTDownloadError &error) {
        const auto self = weak.lock();
        if (self && self->generation == transfer)
            self->transferFinished(response, filePath, error);
        else if (!filePath.isEmpty())
            KTFileManager::removeItemAtPath(filePath);
    };
    KTDownloadSession &session = KTServerDataManager::bgSession();
    task = data.isEmpty() ? session.downloadTask(request_->networkRequest(), destination, completion)
                          : session.downloadTaskWithResumeData(data, destination, completion);
    // The new task has taken over the resume data. If kept, it would be archived, or discarded by
    // cancel(), while the transfer is using it.
    data.clear();
    observe(task->progress());
    return true;
}

void KTQueueObject::pause()
{
    // Set first, because resume() returns at once while the status is Downloading.
    status_ = Paused;
    if (task) {
        // The transfer is dropped at once, so that a resume right after starts a new one from
        // the resume data as soon as it is there.
        ++generation;
        awaitingResumeData = true;
        _cleanupProgress();
        // The item's fields are changed back on the main thread, wherever the resume data is
        // delivered.
        task->cancelByProducingResumeData([weak = weak_from_this()](const QByteArray &resumeData) {
            KTDispatch::mainAsync([weak, resumeData] {
                const auto self = weak.lock();
                if (!self)
                    return;
                // Cleared before resume() is called, which would otherwise only note the wish
                // again.
                self->awaitingResumeData = false;
                self->data = resumeData;
                if (std::exchange(self->resumeWhenDataArrives, false))
                    self->resume();
            });
        });
        task.reset();
    }
    KTServerDataManager::pauseQueueObject(shared_from_this());
    if (recipe_)
        recipe_->queueObjectPause(*this);
}

void KTQueueObject::cancel()
{
    // Leaving the queue may release the last outside reference; this one keeps the item alive to
    // the end of the method.
    const auto self = shared_from_this();
    _cleanupProgress();
    // Disowns the running transfer's completion and any retry still waiting on its timer.
    ++generation;
    if (task)
        task->cancel();
    task.reset();
    discardResumeData(data);
    data.clear();
    resumeWhenDataArrives = false;
    status_ = Cancelled;
    KTServerDataManager::removeQueueObject(self);
    if (recipe_)
        recipe_->queueObjectCancel(*this);
}

void KTQueueObject::restart()
{
    // cancel() drops the task and the stored resume data, and leaves a status that resume()
    // accepts.
    cancel();
    resume();
}

void KTQueueObject::transferFinished(const KTDownloadResponse &response, const QString &filePath, const KTDownloadError &error)
{
    // The finished task must go, or a later resume() would find it, see that it is not suspended
    // and start nothing.
    task.reset();
    _cleanupProgress();
    // A cancelled transfer is not a failure: it is neither retried nor reported to the recipe.
    if (error.code == KTDownloadError::Cancelled)
        return;
    if (error.isError())
        return transferFailed(error);
    const auto self = shared_from_this();
    status_ = Complete;
    attempts_ = 0;
    KTServerDataManager::removeQueueObject(self);
    // The recipe has to take the file during this call, because whatever is still at the path is
    // deleted right after it. Without a recipe the file is just deleted.
    if (recipe_)
        recipe_->queueObject(*this, response, filePath, KTDownloadError{});
    KTFileManager::removeItemAtPath(filePath);
}

// A failed transfer is dropped, but the item keeps its place in the queue and with its recipe;
// the retry continues from what arrived when the server allows it.
void KTQueueObject::transferFailed(const KTDownloadError &error)
{
    if (error.code == KTDownloadError::NotEnoughSpace)
        return refused(error);
    data = error.resumeData;
    status_ = Queued;
    // If maxRetries were 3, the retries would wait 1, 2 and 3 seconds. The fourth failure would
    // reset the count and leave the item Queued with no timer, until something calls resume().
    if (++attempts_ > maxRetries) {
        attempts_ = 0;
        return;
    }
    const quint64 failed = generation;
    KTDispatch::mainAfter(std::chrono::seconds(attempts_), [weak = weak_from_this(), failed] {
        const auto self = weak.lock();
        // Both checks are needed: pause() without a task changes the status but not the
        // generation, while a new start or a cancel advances the generation.
        if (self && self->generation == failed && self->status_ == Queued)
            self->resume();
    });
}

// Trying again would only be refused again: the item leaves the queue (with any partial file),
// its recipe can ask again, and the user is told why.
void KTQueueObject::refused(const KTDownloadError &error)
{
    const auto self = shared_from_this();
    // Stored only so that cancel() below finds the partial file and discards it.
    data = error.resumeData;
    const QString name = recipe_ ? recipe_->name().value_or(QString()) : QString();
    // The three-argument arg() substitutes in one pass, so a "%2" inside a recipe's name is not
    // replaced.
    const QString message = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "DOWNLOAD_NO_SPACE_MESSAGE"))
                                .arg(name, KTFreeSpace::text(error.bytesNeeded), KTFreeSpace::text(error.bytesAvailable));
    cancel();
    // Posted after cancel(), so receivers see an item that is already Cancelled.
    KTNotificationCenter::defaultCenter().post(kRefusedNotification, this, {{QStringLiteral("message"), message}});
}

void KTQueueObject::resetAfterRestore()
{
    // No transfer survives a restore, and an item still marked Downloading would make resume()
    // return at once.
    if (status_ == Downloading)
        status_ = Queued;
}

QByteArray KTQueueObject::encode() const
{
    KTKeyedArchiver archiver(kClassName);
    if (!data.isEmpty())
        archiver.encodeData(QStringLiteral("data"), data);
    archiver.encodeString(QStringLiteral("recipe"), recipe_ ? recipe_->uuid() : std::nullopt);
    if (request_)
        archiver.encodeData(QStringLiteral("request"), request_->encode());
    archiver.encodeInt(QStringLiteral("status"), status_);
    // Status and asset are stored as numbers, so renumbering either enumeration changes what
    // existing archives mean.
    archiver.encodeInt(QStringLiteral("asset"), static_cast<int>(asset_));
    return archiver.encodedData();
}

std::shared_ptr<KTQueueObject> KTQueueObject::decode(const QByteArray &archive)
{
    const auto unarchiver = KTKeyedUnarchiver::open(archive, kClassName);
    if (!unarchiver)
        return nullptr;
    auto item = create();
    item->data = unarchiver->decodeData(QStringLiteral("data")).value_or(QByteArray());
    // Assigned directly, since setRecipe() would build a request from an asset that has not been
    // decoded yet. An item left without a recipe is cancelled when startTask() runs.
    item->recipe_ = KTRecipe::byUuid(unarchiver->decodeString(QStringLiteral("recipe")));
    if (const auto request = unarchiver->decodeData(QStringLiteral("request")))
        item->request_ = KTQueueRequest::decode(*request);
    // This can bring back Downloading, which resetAfterRestore() turns into Queued.
    item->status_ = int(unarchiver->decodeInt(QStringLiteral("status")));
    item->asset_ = static_cast<Asset>(unarchiver->decodeInt(QStringLiteral("asset")));
    return item;
}
