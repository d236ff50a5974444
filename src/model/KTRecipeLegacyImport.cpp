// Conversion of a recipe kept in the older on-disk layout: caches/"recipes"/<name>/ with a
// property list <name>.plist describing it and its step files beside it.
#include "KTRecipe.h"

#include "KTPropertyList.h"
#include "KTRecipeStep.h"
#include "store/KTCoreDataStack.h"
#include "platform/KTLogging.h"
#include "files/KTFileManager.h"
#include "store/KTManagedObjectContext.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {
struct StepFile {
    const char *key;
    const char *suffix;
};
constexpr StepFile kStepFiles[] = {
    {"stepAudioFile", "audio.mp3"},
    {"stepImageFile", "still.jpg"},
    {"stepVideoFile", "video.m4v"},
};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Record work belongs to the default context's queue, whichever queue the conversion runs on.
void onContextQueue(const KTDispatch::Block &block)
{
    KTCoreDataStack::defaultContext().performAndWait(block);
}

// A single name within one folder: nothing that climbs out of it or names the folder itself.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String(".."))
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The text of a value; numbers count as their text.
std::optional<QString> textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double: return value.toString();
    default: return std::nullopt;
    }
}

// The integer the text starts with, after blanks: "25 minutes" is 25, "abc" is 0.
int leadingInteger(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    const bool negative = at < text.size() && text.at(at) == QLatin1Char('-');
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+')))
        ++at;
    qint64 value = 0;
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); ++at)
        value = std::min<qint64>(value * 10 + text.at(at).digitValue(), std::numeric_limits<int>::max());
    return int(negative ? -value : value);
}

// "prepTime" and "totalTime": their first two characters.
int minutes(const QVariantMap &description, const char *name)
{
    const auto text = textOf(description.value(key(name)));
    return text ? leadingInteger(text->left(2)) : 0;
}

// "yield": the part before the first blank.
int servings(const QVariantMap &description)
{
    const auto text = textOf(description.value(QStringLiteral("yield")));
    return text ? leadingInteger(text->section(QLatin1Char(' '), 0, 0)) : 1;
}

// A resource of the application, never a path elsewhere on the disk.
QUrl bundleResource(const QVariantMap &description, const char *name)
{
    const auto text = textOf(description.value(key(name)));
    return text ? KTFileManager::resourceUrl(*text) : QUrl();
}

// A regular file inside the folder, links resolved, so a hostile name or link reads nothing else.
std::optional<QString> fileInside(const QString &folder, const std::optional<QString> &name)
{
    if (!name || !isPlainName(*name))
        return std::nullopt;
    const QFileInfo file(folder + QLatin1Char('/') + *name);
    const QString resolved = file.canonicalFilePath();
    if (!file.isFile() || !resolved.startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/')))
        return std::nullopt;
    return resolved;
}

// The hype clip composed into the recipe's folder; nothing when no part of it is bundled.
std::optional<QString> exportHype(const QVariantMap &description, const QString &files)
{
    const QUrl video = bundleResource(description, "hypeVideoFile");
    const QUrl audio = bundleResource(description, "hypeAudioFile");
    if (video.isEmpty() && audio.isEmpty())
        return std::nullopt;
    const QString target = files + QStringLiteral("/hype.mp4");
    KTFileManager::avCompositionFromVideoAtUrl(video, audio).exportAsynchronously(target, [target](bool ok, const QString &error) {
        if (!ok)
            qCWarning(lcData) << "hype clip" << target << "not written:" << error;
    });
    return target;
}

// The still's new value: the copy of its double-size resource, else the named source. Nothing
// when the description names no still or already the double size.
std::optional<QString> copyStill(const QVariantMap &description, const QString &files)
{
    const auto text = textOf(description.value(QStringLiteral("imageFile")));
    if (!text || text->contains(QLatin1String("@2x.")))
        return std::nullopt;
    const auto resource = KTFileManager::resourcePath(QString(*text).replace(QLatin1String(".jpg"), QLatin1String("@2x.jpg")));
    if (!resource)
        return text;
    const QString copy = files + QStringLiteral("/beauty.jpg");
    return KTFileManager::copy(*resource, copy) ? copy : *resource;
}

// Each step's files, numbered by the step's position; a missing or unsafe name copies nothing.
void copyStepFiles(const QVariantList &steps, const QString &legacy, const QString &files)
{
    const QString folder = files + QStringLiteral("/steps/");
    KTFileManager::ensureDirPath(folder);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QVariantMap step = steps.at(i).toMap();
        const QString number = QStringLiteral("%1_").arg(i, 2, 10, QLatin1Char('0'));
        for (const StepFile &file : kStepFiles) {
            if (const auto source = fileInside(legacy, textOf(step.value(key(file.key)))))
                KTFileManager::copy(*source, folder + number + QLatin1String(file.suffix));
        }
    }
}

void fill(KTRecipe &recipe, const QVariantMap &description, const std::optional<QString> &hype,
          const std::optional<QString> &still)
{
    recipe.set(KTRecipe::Attribute::hypeFile, hype ? QVariant(*hype) : QVariant());
    if (still)
        recipe.set(KTRecipe::Attribute::imageFile, *still);
    recipe.set(KTRecipe::Attribute::ingredientsText, description.value(QStringLiteral("ingredients")));
    recipe.set(KTRecipe::Attribute::name, description.value(QStringLiteral("recipeName")));
    recipe.set(KTRecipe::Attribute::prepTime, minutes(description, "prepTime"));
    recipe.set(KTRecipe::Attribute::servingSize, servings(description));
    recipe.set(KTRecipe::Attribute::status, 1);
    recipe.set(KTRecipe::Attribute::isPromo, false);
    recipe.set(KTRecipe::Attribute::totalTime, minutes(description, "totalTime"));
    recipe.set(KTRecipe::Attribute::downloaded, QDateTime::currentDateTimeUtc());
}

void addSteps(const std::shared_ptr<KTRecipe> &recipe, const QVariantList &steps)
{
    QList<std::shared_ptr<KTManagedObject>> created;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps.at(i).typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap dictionary{{QStringLiteral("index"), int(i)}};
        const QVariant text = steps.at(i).toMap().value(QStringLiteral("stepDescription"));
        if (text.isValid())
            dictionary.insert(QStringLiteral("description"), text);
        created.append(KTRecipeStep::createFromDictionary(dictionary, recipe, *recipe->managedObjectContext()));
    }
    recipe->setToMany(QStringLiteral("steps"), created);
}
}

std::shared_ptr<KTRecipe> KTRecipe::createFromLegacy(const QString &folderName)
{
    const QString hrid = QStringLiteral("S000-") + folderName;
    std::shared_ptr<KTRecipe> recipe;
    std::optional<QString> files;
    onContextQueue([&] {
        recipe = byId(hrid);
        if (recipe || !isPlainName(folderName))
            return;
        // The folder follows from the hrid through a record. This one is only asked and dropped:
        // the real one is made and saved in a single block below, so no other save stores it half-filled.
        const auto probe = create();
        probe->set(KTRecipe::Attribute::hrid, hrid);
        files = probe->filesPath();
        probe->managedObjectContext()->deleteObject(probe);
    });
    if (recipe)
        return recipe;
    if (!files) {
        qCWarning(lcData) << "legacy recipe folder" << folderName << "has an unusable name; skipped";
        return nullptr;
    }

    const QString legacy = KTFileManager::cachesPath() + QStringLiteral("/recipes/") + folderName;
    const QVariant root = KTPropertyList::readFile(legacy + QLatin1Char('/') + folderName + QStringLiteral(".plist"));
    if (root.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcData) << "legacy recipe" << folderName << "has no readable description; left for a later pass";
        return nullptr;
    }
    const QVariantMap description = root.toMap();
    KTFileManager::ensureDirPath(*files);
    const auto hype = exportHype(description, *files);
    const auto still = copyStill(description, *files);
    const QVariantList steps = description.value(QStringLiteral("recipeSteps")).toList();
    copyStepFiles(steps, legacy, *files);

    onContextQueue([&] {
        // Another pass may have converted the folder meanwhile.
        if ((recipe = byId(hrid)))
            return;
        recipe = create();
        recipe->set(KTRecipe::Attribute::hrid, hrid);
        fill(*recipe, description, hype, still);
        addSteps(recipe, steps);
        if (!recipe->save())
            qCWarning(lcData) << "legacy recipe" << folderName << "converted but not saved";
    });
    return recipe;
}
