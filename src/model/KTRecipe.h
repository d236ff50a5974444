#pragma once

#include "KTProduct.h"
#include "KTAssetRequest.h"

#include <QImage>
#include <QSize>
#include <QUrl>

#include <functional>

class KTChef;
class KTPantry;
class KTRecipeStep;

// One cooking class with its recipe: what the server says of it, where its files live on disk
// and on the content server, and the lists the screens show.
class KTRecipe : public KTApiEntity<KTRecipe, KTProduct>, public KTQueObjectDelegate
{
public:
    static constexpr char className[] = "KTRecipe";

    struct Attribute : KTProduct::Attribute {
        static inline constinit KTAttribute<QString> hrid{"hrid", kIndexedAttribute};
        static inline constinit KTAttribute<int> status{"status"};
        static inline constinit KTAttribute<bool> isPromo{"isPromo"};
        static inline constinit KTAttribute<bool> inStock{"inStock"};
        static inline constinit KTAttribute<QString> ingredientsText{"ingredientsText"};
        static inline constinit KTAttribute<int> prepTime{"prepTime"};
        static inline constinit KTAttribute<int> totalTime{"totalTime"};
        static inline constinit KTAttribute<int> servingSize{"servingSize"};
        static inline constinit KTAttribute<QString> url{"url"};
        static inline constinit KTAttribute<QString> hypeFile{"hypeFile"};
        static inline constinit KTAttribute<QString> imageFile{"imageFile"};
        static inline constinit KTAttribute<QString> loopFile{"loopFile"};
        static inline constinit KTAttribute<QDateTime> downloaded{"downloaded"};
        // Kept on the device only: the service never sends it, so a sync leaves it alone.
        static inline constinit KTAttribute<int> resumeStep{"resumeStep"};
    };

    std::optional<QString> hrid() const { return get(Attribute::hrid); }
    int status() const { return get(Attribute::status); }
    bool isPromo() const { return get(Attribute::isPromo); }
    bool inStock() const { return get(Attribute::inStock); }
    std::optional<QString> ingredientsText() const { return get(Attribute::ingredientsText); }
    int prepTime() const { return get(Attribute::prepTime); }
    int totalTime() const { return get(Attribute::totalTime); }
    int servingSize() const { return get(Attribute::servingSize); }
    std::optional<QString> url() const { return get(Attribute::url); }
    std::optional<QString> imageFile() const { return get(Attribute::imageFile); }
    std::optional<QString> loopFile() const { return get(Attribute::loopFile); }
    std::optional<QDateTime> downloaded() const { return get(Attribute::downloaded); }
    std::shared_ptr<KTChef> chef() const;
    QList<std::shared_ptr<KTRecipeStep>> steps() const;
    QList<std::shared_ptr<KTPantry>> pantry() const;

    // The folder: the hrid with every "-" as "/"; nothing when the hrid is missing or would
    // leave the recipes folder.
    std::optional<QString> dir() const;
    std::optional<QString> filesPath() const;
    QUrl filesUrl() const;
    QUrl thumbnailUrl() const;
    // The stored hype location, else the hype stream on the content server.
    std::optional<QString> hypeFile() const;
    QUrl hypeUrl() const;
    // The still image at its own size; decoded once and then shared (KTDecodedImages).
    QImage image() const;
    // The still image scaled to fit `size`, decoded off the main thread once per size and shared
    // by every cell that shows it; delivered on the main queue (a null image when there is no
    // still), unless `context` is gone by then.
    void image(const QSize &size, QObject *context, std::function<void(const QImage &)> done) const;
    QUrl imageUrl() const;
    QUrl loopUrl() const;

    bool isDownloaded() const { return downloaded().has_value(); }

    // Where the class was left: the position among `orderedSteps` of the step last reached.
    int resumeStep() const { return get(Attribute::resumeStep); }
    // The step to continue at: the one last reached, when that lies after the opening step and
    // before the last one (reaching the last step finishes the class); none otherwise.
    std::optional<int> stepToResume() const;
    // Records the step the player reached and saves when it changed. Reaching the opening step
    // or the last one (the class finished) clears the resume point.
    void recordStepReached(int step);
    // Posted with the recipe when its resume point changed.
    static const QString resumeNotification;
    bool isPurchasable() const { return !variants().isEmpty(); }
    QList<std::shared_ptr<KTRecipeStep>> orderedSteps() const;

    void fromDictionary(const QVariantMap &dictionary) override;
    // Server key to attribute or relationship.
    static const QHash<QString, QString> &_keys();

    static QList<std::shared_ptr<KTRecipe>> currentWeek();
    static QList<std::shared_ptr<KTRecipe>> previousWeek();
    static QList<std::shared_ptr<KTRecipe>> downloadedRecipes();
    static QList<std::shared_ptr<KTRecipe>> all();
    // Whether all() would be empty, without loading the records.
    static bool libraryIsEmpty();
    static std::shared_ptr<KTRecipe> byId(const QString &hrid);
    // Deletes the recipes that have no uuid, with their folders.
    static void cleanup();

    // Unpacks a class package into the recipe's folder; on success marks it downloaded and saves.
    bool importZipFromPath(const QString &path);
    bool importZipFromUrl(const QUrl &url);
    // Removes the class from the device; always true (a folder that stays keeps `downloaded`).
    bool removeFiles();

    // The recipe for a folder of the older on-disk layout (caches/"recipes"/<folderName>):
    // found when converted before, else converted now; null without a readable description.
    static std::shared_ptr<KTRecipe> createFromLegacy(const QString &folderName);

    bool isIndexable() const override { return true; }
    QString indexObjectType() const override { return QStringLiteral("r"); }
    QVariantMap indexFields() const override;

    // Which assets have been asked for; the numbers are those the recipe always used.
    enum class AssetRequestState { AllAssets = 0, ImageOnly = 1, Nothing = 2, LoopOnly = 3 };
    AssetRequestState assetRequestState() const { return assetState; }

    // The download queue that fetches every recipe's files.
    static void setDownloader(KTAssetDownloader downloader);

    // Downloads through the queue: the still, then the preview, one request at a time; the
    // class package once. The finished files land in the recipe's folder.
    void downloadAssets();
    void downloadImageAssets();
    void downloadVideoAssets();
    void cancelDownloadAssets();
    void downloadClass();
    void cancelDownloadClass();
    std::shared_ptr<KTAssetRequest> assetRequest() const { return pendingAsset.lock(); }
    std::shared_ptr<KTAssetRequest> classRequest() const { return pendingClass.lock(); }
    bool classRequested() const { return classRecorded; }
    // A queue item restored after a restart becomes the recipe's request again, so that its
    // file is taken in when it arrives.
    void adoptQueueObject(const std::shared_ptr<KTAssetRequest> &item);

    void queueObject(KTAssetRequest &item, float fraction) override;
    void queueObject(KTAssetRequest &item, const KTDownloadResponse &response, const QString &filePath,
                     const KTDownloadError &error) override;
    void queueObjectCancel(KTAssetRequest &item) override;
    void queueObjectPause(KTAssetRequest &item) override;
    void queueObjectResume(KTAssetRequest &item) override;

protected:
    void awakeFromInsert() override;
    void awakeFromFetch() override;
    // Whether the still and the loop are in the folder: looked up on disk when first used.
    void resolveDeferred() override;

private:
    void replaceSteps(const QVariant &value);
    void replacePantry(const QVariant &value);
    // With `asFaults`, records not read yet come as faults (KTFetchRequest::returnsFaults).
    static QList<std::shared_ptr<KTRecipe>> fetch(const QString &format, const QVariantList &arguments, const QString &sortKey,
                                                  int limit = 0, bool asFaults = false);
    static QList<std::shared_ptr<KTRecipe>> libraryRecipes(int limit);

    mutable std::optional<QString> folderName;
    // The hrid the record was read with, which names its folder when that is first asked for.
    mutable std::optional<QString> fetchedHrid;
    mutable QUrl thumbnail;
    AssetRequestState assetState = AssetRequestState::Nothing;
    // The queue owns its items; a finished one leaves it, so the recipe only looks at them.
    std::weak_ptr<KTAssetRequest> pendingAsset;
    std::weak_ptr<KTAssetRequest> pendingClass;
    bool classRecorded = false;

    void requestAsset(KTAssetKind asset, AssetRequestState state, const std::optional<QString> &file);
    void assetArrived(KTAssetRequest &item, const QString &filePath);
    void classArrived(const QString &filePath);
};
