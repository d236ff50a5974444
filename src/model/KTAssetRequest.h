#pragma once

#include "platform/KTDownloadSession.h"

#include <functional>
#include <memory>

class KTRecipe;

// The files of a recipe that come through the download queue, numbered as queue archives
// store them.
enum class KTAssetKind { Image = 1, Loop = 2, ClassPackage = 3 };

// One download of one file of a recipe, as the recipe sees it; the download queue owns it.
class KTAssetRequest
{
public:
    virtual ~KTAssetRequest() = default;
    virtual KTAssetKind asset() const = 0;
    virtual void cancel() = 0;
};

// What a recipe hears about the download of one of its files.
class KTQueObjectDelegate
{
public:
    virtual ~KTQueObjectDelegate() = default;
    virtual void queueObject(KTAssetRequest &item, float fraction) = 0;
    // After a successful transfer; the file is deleted when the call returns.
    virtual void queueObject(KTAssetRequest &item, const KTDownloadResponse &response, const QString &filePath,
                             const KTDownloadError &error) = 0;
    virtual void queueObjectCancel(KTAssetRequest &item) = 0;
    virtual void queueObjectPause(KTAssetRequest &item) = 0;
    virtual void queueObjectResume(KTAssetRequest &item) = 0;
};

// Puts one file of a recipe into the download queue and gives back its request (null when
// none is queued). The layer that owns the queue installs it at start-up.
using KTAssetDownloader = std::function<std::shared_ptr<KTAssetRequest>(const std::shared_ptr<KTRecipe> &, KTAssetKind)>;
