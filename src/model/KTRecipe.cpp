/*
 * Fills recipe records from the service's dictionaries, works out where a recipe's files lie on
 * disk and on the content server, and runs the queries behind the recipe lists. The hrid ties the
 * locations together: dir() turns it into a folder name once, and filesPath(), the thumbnail
 * address and the fallback hype address build on that. After a fetch the paths of the still and
 * the preview stay open until resolveDeferred() looks on disk. Unpacking a class package sets the
 * downloaded date, and removeFiles() clears it together with the paths and the resume point. The
 * list queries use the default context, while steps and pantry products are imported into the
 * recipe's own.
 */
#include "KTRecipe.h"

#include "KTChef.h"
#include "KTPantry.h"
#include "KTRecipeStep.h"
#include "KTCatalogueState.h"
#include "store/KTCoreDataStack.h"
#include "platform/KTClock.h"
#include "platform/KTDecodedImages.h"
#include "platform/KTDispatch.h"
#include "platform/KTConfig.h"
#include "platform/KTNotificationCenter.h"
#include "files/KTFileManager.h"

namespace {
// The cast is unchecked: the caller must name the class that the relationship or the fetched
// entity really holds. The order of the list is kept.
template <class T>
QList<std::shared_ptr<T>> as(const QList<std::shared_ptr<KTManagedObject>> &objects)
{
    QList<std::shared_ptr<T>> typed;
    typed.reserve(objects.size());
    for (const auto &object : objects)
        typed.append(std::static_pointer_cast<T>(object));
    return typed;
}

// An hrid names folders and addresses: each of its parts must be a plain name.
bool isSafeFolderPart(const QString &part)
{
    // An hrid such as "a--b", or one ending in "-", yields an empty part, and ".." would climb out
    // of the recipes folder.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    return std::none_of(part.begin(), part.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

// The hrid with every "-" as "/"; nothing when it is missing or any part is not a plain name.
std::optional<QString> folderFor(const std::optional<QString> &hrid)
{
    if (!hrid)
        return std::nullopt;
    // "S000-soup" splits into "S000" and "soup" and becomes "S000/soup". An empty hrid splits into
    // a single empty part and so gives nothing, like a missing one. One bad part rejects the whole
    // hrid.
    const QStringList parts = hrid->split(QLatin1Char('-'));
    if (!std::all_of(parts.begin(), parts.end(), isSafeFolderPart))
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

// The folder's parts appended to a base address, each percent-encoded.
QUrl underBase(const QUrl &base, const QString &folder, const QString &file)
{
    QUrl url = base;
    // The folder is appended directly, so the base path has to end in "/": "/content/" with
    // "S000/soup" gives "/content/S000/soup/" before the file name.
    QString path = base.path(QUrl::FullyEncoded);
    for (const QString &part : folder.split(QLatin1Char('/')))
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    // The path is already percent-encoded. Tolerant mode keeps a "%20" as it is, where the default
    // mode would take the "%" literally and encode it again as "%2520".
    url.setPath(path + file, QUrl::TolerantMode);
    return url;
}
}

std::shared_ptr<KTChef> KTRecipe::chef() const
{
    return std::static_pointer_cast<KTChef>(toOne(QStringLiteral("chef")));
}

QList<std::shared_ptr<KTRecipeStep>> KTRecipe::steps() const
{
    return as<KTRecipeStep>(toMany(QStringLiteral("steps")));
}

QList<std::shared_ptr<KTPantry>> KTRecipe::pantry() const
{
    return as<KTPantry>(toMany(QStringLiteral("pantry")));
}

std::optional<QString> KTRecipe::dir() const
{
    // The folder is fixed by the first hrid that names one, starting with the one read from the store.
    if (!folderName)
        folderName = folderFor(std::exchange(fetchedHrid, std::nullopt));
    // Reached by a new record, or by one read with an hrid that names no folder. A failure is not
    // kept, so the next call tries again; a success is, so a later change of the hrid does not
    // move the folder.
    if (!folderName)
        folderName = folderFor(hrid());
    return folderName;
}

std::optional<QString> KTRecipe::filesPath() const
{
    const auto folder = dir();
    return folder ? std::optional<QString>(KTFileManager::recipesPath() + QLatin1Char('/') + *folder) : std::nullopt;
}

QUrl KTRecipe::filesUrl() const
{
    const auto path = filesPath();
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

QUrl KTRecipe::thumbnailUrl() const
{
    // Without a folder the address stays empty and is tried again at the next call. Once built it
    // is kept, as the folder name is.
    if (thumbnail.isEmpty()) {
        if (const auto folder = dir())
            thumbnail = underBase(KTConfig::contentBase(), *folder, QStringLiteral("thumbnail.jpg"));
    }
    return thumbnail;
}

std::optional<QString> KTRecipe::hypeFile() const
{
    if (const auto stored = get(Attribute::hypeFile))
        return stored;
    const auto folder = dir();
    if (!folder)
        return std::nullopt;
    // Fully encoded text, so that hypeUrl() can parse it back without altering the escaped
    // characters.
    return underBase(KTConfig::contentBase(), *folder, QStringLiteral("hype/index.m3u8")).toString(QUrl::FullyEncoded);
}

QUrl KTRecipe::hypeUrl() const
{
    const auto text = hypeFile();
    if (!text)
        return {};
    const qsizetype scheme = text->indexOf(QStringLiteral("://"));
    return scheme >= 0 && scheme < 11 ? QUrl(*text) : QUrl::fromLocalFile(*text);
}

QImage KTRecipe::image() const
{
    const auto path = imageFile();
    return path ? KTDecodedImages::shared().imageNow(*path) : QImage();
}

void KTRecipe::image(const QSize &size, QObject *context, std::function<void(const QImage &)> done) const
{
    const auto path = imageFile();
    if (!path) {
        // Even the empty answer goes through the main queue, so the callback does not run before
        // this method returns. hasContext tells a caller that passed no context, who still gets
        // the answer, from one whose context has been destroyed meanwhile, who gets none.
        KTDispatch::mainAsync([context = QPointer(context), hasContext = context != nullptr, done = std::move(done)] {
            if (!hasContext || context)
                done(QImage());
        });
        return;
    }
    KTDecodedImages::shared().request(*path, size, context, std::move(done));
}

QUrl KTRecipe::imageUrl() const
{
    const auto path = imageFile();
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

QUrl KTRecipe::loopUrl() const
{
    const auto path = loopFile();
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

QList<std::shared_ptr<KTRecipeStep>> KTRecipe::orderedSteps() const
{
    auto ordered = steps();
    // Stable, so steps with equal indexes keep the order of the relationship. Positions in the
    // result can differ from the indexes: with indexes 0, 2 and 5, position 1 is the step with
    // index 2.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a->index() < b->index(); });
    return ordered;
}

void KTRecipe::awakeFromInsert()
{
    // A new record has no hrid yet, so no folder whose files could be there.
    assetState = AssetRequestState::Nothing;
}

void KTRecipe::awakeFromFetch()
{
    assetState = AssetRequestState::Nothing;
    // Remembered before an import can change the hrid, so that dir() still finds the folder the
    // files were stored under.
    fetchedHrid = hrid();
    // A list of thousands of recipes shows neither file: look for them on disk only when asked.
    static const quint64 files = [] {
        const auto *recipe = KTManagedObjectModel::catalogue().entity(entityName());
        // One bit per attribute: positions 3 and 5 would give 8 | 32 = 40. Both positions must
        // stay below 64, the width of the mask. It is worked out once, at the first fetch of a
        // recipe.
        return quint64(1) << recipe->attributeIndex(QStringLiteral("imageFile")) | quint64(1) << recipe->attributeIndex(QStringLiteral("loopFile"));
    }();
    deferAttributes(files);
}

void KTRecipe::resolveDeferred()
{
    // Both paths are settled in one go, whichever was asked for. A file that is not there, or a
    // recipe without a folder, leaves an empty value.
    const auto folder = filesPath();
    const auto present = [&](const QString &file) {
        return folder && KTFileManager::pathExists(*folder + QLatin1Char('/') + file) ? QVariant(*folder + QLatin1Char('/') + file)
                                                                                       : QVariant();
    };
    set(Attribute::imageFile, present(QStringLiteral("beauty.jpg")));
    set(Attribute::loopFile, present(QStringLiteral("loop.mov")));
}

const QHash<QString, QString> &KTRecipe::_keys()
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("chef"), QStringLiteral("chef")},
        {QStringLiteral("id"), QStringLiteral("hrid")},
        {QStringLiteral("ingredients_text"), QStringLiteral("ingredientsText")},
        {QStringLiteral("in_stock"), QStringLiteral("inStock")},
        {QStringLiteral("is_promo"), QStringLiteral("isPromo")},
        {QStringLiteral("pantry"), QStringLiteral("pantry")},
        {QStringLiteral("prep_time"), QStringLiteral("prepTime")},
        {QStringLiteral("serving_size"), QStringLiteral("servingSize")},
        {QStringLiteral("status"), QStringLiteral("status")},
        {QStringLiteral("steps"), QStringLiteral("steps")},
        {QStringLiteral("total_time"), QStringLiteral("totalTime")},
        {QStringLiteral("url"), QStringLiteral("url")},
    };
    return keys;
}

void KTRecipe::replaceSteps(const QVariant &value)
{
    // The recipe must already belong to a context, because the pointer is used unchecked here and
    // in replacePantry().
    auto &context = *managedObjectContext();
    // Steps belong to one recipe, so the old ones are deleted rather than just unlinked. steps()
    // returns a list of its own, which the deletions do not shorten during the loop. A value that
    // is no list therefore leaves the recipe without steps.
    for (const auto &step : steps())
        context.deleteObject(step);
    QList<std::shared_ptr<KTManagedObject>> created;
    const auto self = std::static_pointer_cast<KTRecipe>(shared_from_this());
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            created.append(KTRecipeStep::createFromDictionary(entry.toMap(), self, context));
    }
    setToMany(QStringLiteral("steps"), created);
}

void KTRecipe::replacePantry(const QVariant &value)
{
    // Pantry products can be shared with other recipes, so the former ones are only dropped from
    // this recipe's list and not deleted. Entries that are not dictionaries are skipped.
    QList<std::shared_ptr<KTManagedObject>> products;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            products.append(KTPantry::importFromDictionary(entry.toMap(), *managedObjectContext()));
    }
    setToMany(QStringLiteral("pantry"), products);
}

void KTRecipe::fromDictionary(const QVariantMap &dictionary)
{
    KTProduct::fromDictionary(dictionary);
    // A hash has no fixed order, so no key may depend on another having been handled first. A key
    // the dictionary lacks leaves the stored value alone, which lets a partial dictionary update a
    // recipe without losing its steps.
    for (auto it = _keys().begin(); it != _keys().end(); ++it) {
        if (!dictionary.contains(it.key()))
            continue;
        const QVariant value = _processValue(dictionary.value(it.key()));
        if (it.key() == QLatin1String("steps"))
            replaceSteps(value);
        else if (it.key() == QLatin1String("pantry"))
            replacePantry(value);
        else
            _set(it.value(), value);
    }
    // Has to follow the loop, since it overrides whatever "is_promo" said: a recipe without steps
    // counts as promotional and so stays out of the library. With steps present, the flag keeps
    // its value.
    if (steps().isEmpty())
        set(Attribute::isPromo, true);
}

QVariantMap KTRecipe::indexFields() const
{
    QVariantMap fields = KTProduct::indexFields();
    // The description "Warm soup" and the ingredients "2 leeks" are joined with a blank line
    // between them. Without ingredients the product's fields are passed on unchanged.
    if (const auto ingredients = ingredientsText())
        fields.insert(QStringLiteral("v"), QString(desc().value_or(QString()) + QStringLiteral("\n\n") + *ingredients));
    return fields;
}

QList<std::shared_ptr<KTRecipe>> KTRecipe::fetch(const QString &format, const QVariantList &arguments, const QString &sortKey,
                                                 int limit, bool asFaults)
{
    KTFetchRequest request{entityName(), KTPredicate::parse(format, arguments), {{sortKey, true}}, limit, asFaults};
    return as<KTRecipe>(KTDefaultContext().executeFetch(request));
}

QList<std::shared_ptr<KTRecipe>> KTRecipe::currentWeek()
{
    // With no week stored the answer is an empty list and no query runs. Otherwise the recipes
    // come sorted by hrid, not in the order of the stored uuids, and a uuid without a record adds
    // nothing.
    const auto uuids = KTCatalogueState::currentWeek();
    if (!uuids)
        return {};
    return fetch(QStringLiteral("%K in %@"), {QStringLiteral("uuid"), QVariant(*uuids)}, QStringLiteral("hrid"));
}

QList<std::shared_ptr<KTRecipe>> KTRecipe::previousWeek()
{
    const auto uuids = KTCatalogueState::previousWeek();
    if (!uuids)
        return {};
    return fetch(QStringLiteral("%K in %@"), {QStringLiteral("uuid"), QVariant(*uuids)}, QStringLiteral("hrid"));
}

QList<std::shared_ptr<KTRecipe>> KTRecipe::downloadedRecipes()
{
    // A recipe of status 0 is left out even when its files are on the device.
    return fetch(QStringLiteral("%K != nil AND %K != 0"), {QStringLiteral("downloaded"), QStringLiteral("status")}, QStringLiteral("name"));
}

// The library: recipes that are not promotional and not of status 0, by name. Its grid shows a
// screenful of thousands, so they come as faults that read their values when a cell asks.
QList<std::shared_ptr<KTRecipe>> KTRecipe::libraryRecipes(int limit)
{
    return fetch(QStringLiteral("%K = 0 AND %K != 0"), {QStringLiteral("isPromo"), QStringLiteral("status")}, QStringLiteral("name"),
                 limit, true);
}

QList<std::shared_ptr<KTRecipe>> KTRecipe::all()
{
    return libraryRecipes(0);
}

bool KTRecipe::libraryIsEmpty()
{
    // One record is enough to decide, so the query is limited to one, and it comes as a fault.
    return libraryRecipes(1).isEmpty();
}

std::shared_ptr<KTRecipe> KTRecipe::byId(const QString &hrid)
{
    // Searches by hrid, not by uuid.
    return std::static_pointer_cast<KTRecipe>(KTDefaultContext().fetchFirst(entityName(), QStringLiteral("hrid"), hrid));
}

void KTRecipe::cleanup()
{
    // The files go first, because the folder's name comes from the record that is about to be
    // deleted.
    for (const auto &recipe : fetch(QStringLiteral("%K = NULL"), {QStringLiteral("uuid")}, QStringLiteral("name"))) {
        recipe->removeFiles();
        // removeFiles() does nothing for a recipe that is not marked downloaded, yet such a recipe
        // may still have a folder with a still or a preview in it.
        if (const auto folder = recipe->filesPath())
            KTFileManager::removeItemAtPath(*folder);
        KTDefaultContext().deleteObject(recipe);
    }
    KTDefaultContext().save();
}

bool KTRecipe::importZipFromPath(const QString &path)
{
    const auto folder = filesPath();
    // The date is set only after the package was unpacked, so a failure does not mark the recipe
    // as downloaded.
    if (!folder || !KTFileManager::unzipPath(path, *folder))
        return false;
    set(Attribute::downloaded, KTClock::now());
    save();
    return true;
}

bool KTRecipe::importZipFromUrl(const QUrl &url)
{
    // Nothing is fetched here: an address that is not a local file is passed on as an empty path.
    return importZipFromPath(url.isLocalFile() ? url.toLocalFile() : QString());
}

bool KTRecipe::removeFiles()
{
    if (!isDownloaded())
        return true;
    // A folder that is already gone counts as removed, so the class does not stay "downloaded" forever.
    const auto folder = filesPath();
    // The check on disk runs only when the removal fails. If the folder is still there, or the
    // recipe has none, no value changes.
    if (folder && (KTFileManager::removeItemAtPath(*folder) || !KTFileManager::pathExists(*folder))) {
        set(Attribute::downloaded, QVariant());
        // The still and the preview went with the folder: the cards fall back to the thumbnail.
        set(Attribute::imageFile, QVariant());
        set(Attribute::loopFile, QVariant());
        // Nothing is left to continue.
        set(Attribute::resumeStep, QVariant());
        // Saved before the notification goes out, so its receivers find the cleared resume point
        // already stored.
        save();
        KTNotificationCenter::defaultCenter().post(resumeNotification, this);
        // A removed class can be downloaded again.
        pendingClass.reset();
        classRecorded = false;
    }
    return true;
}
