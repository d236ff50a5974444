#pragma once

#include "model/KTAssetRequest.h"
#include "platform/KTDownloadSession.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <memory>
#include <optional>

class KTRecipe;
class KTQueueObject;

// The GET request for one file of a recipe on the content server.
struct KTQueueRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;

    QNetworkRequest networkRequest() const;
    QByteArray encode() const;
    static std::optional<KTQueueRequest> decode(const QByteArray &data);
    bool operator==(const KTQueueRequest &) const = default;
};

// One download of one file of a recipe: its request, its transfer, the resume data of a pause,
// its progress, status and retries. Lives on the main thread.
class KTQueueObject : public KTAssetRequest, public std::enable_shared_from_this<KTQueueObject>
{
public:
    using Asset = KTAssetKind;
    static constexpr Asset Image = KTAssetKind::Image;
    static constexpr Asset Loop = KTAssetKind::Loop;
    static constexpr Asset ClassPackage = KTAssetKind::ClassPackage;
    enum Status { Cancelled = 0, Queued = 1, Paused = 2, Downloading = 3, Complete = 4 };
    static constexpr int maxRetries = 4;
    // Posted by an item whose file would not fit on the disk, after it left the queue; the user
    // info's "message" says which class, how much room it needs and how much there is.
    static const QString kRefusedNotification;

    static std::shared_ptr<KTQueueObject> create();
    static std::shared_ptr<KTQueueObject> initWithRecipe(const std::shared_ptr<KTRecipe> &recipe, Asset asset);
    ~KTQueueObject() override;
    KTQueueObject(const KTQueueObject &) = delete;
    KTQueueObject &operator=(const KTQueueObject &) = delete;

    void setRecipe(const std::shared_ptr<KTRecipe> &recipe);
    void resume();
    void pause();
    void cancel() override;
    void restart();

    bool isComplete() const { return status_ == Complete; }
    bool isDownloading() const { return status_ == Downloading; }
    bool isPaused() const { return status_ == Paused; }
    const std::shared_ptr<KTRecipe> &recipe() const { return recipe_; }
    Asset asset() const override { return asset_; }
    int status() const { return status_; }
    std::shared_ptr<KTProgress> progress() const { return progress_; }
    const std::optional<KTQueueRequest> &request() const { return request_; }
    unsigned attempts() const { return attempts_; }
    bool hasResumeData() const { return !data.isEmpty(); }
    bool _isActive() const;
    void _cleanupProgress();

    // The remote file and the temporary file suffix of an asset kind; empty outside 1-3.
    static QString remoteFileName(Asset asset);
    static QString mimeType(Asset asset);
    static QString temporaryFileSuffix(Asset asset);
    QString temporaryFilePath() const;

    // Keyed archive with "data", "recipe" (uuid), "request", "status" and "asset"; the recipe is
    // looked up again when decoding. Nothing for a damaged archive.
    QByteArray encode() const;
    static std::shared_ptr<KTQueueObject> decode(const QByteArray &archive);
    // Restored items that were transferring come back queued, so that they start again.
    void resetAfterRestore();

private:
    KTQueueObject() = default;
    bool startTask();
    void transferFinished(const KTDownloadResponse &response, const QString &filePath, const KTDownloadError &error);
    void transferFailed(const KTDownloadError &error);
    void refused(const KTDownloadError &error);
    void observe(const std::shared_ptr<KTProgress> &progress);

    std::shared_ptr<KTRecipe> recipe_;
    Asset asset_ = ClassPackage;
    int status_ = Queued;
    unsigned attempts_ = 0;
    std::optional<KTQueueRequest> request_;
    QByteArray data;
    std::shared_ptr<KTDownloadTask> task;
    std::shared_ptr<KTProgress> progress_;
    // Counts transfers, so that a late completion of one dropped before is ignored.
    quint64 generation = 0;
    // A pause has stopped the transfer and its resume data is on its way.
    bool awaitingResumeData = false;
    bool resumeWhenDataArrives = false;
};
