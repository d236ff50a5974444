/*
 * Derives where a step's media lies from its index and its recipe's folder, so the step stores no
 * path of its own. The relative name is built first, then prefixed with the folder, then turned
 * into a local URL. A step without a recipe, or whose recipe has no folder, yields no path and an
 * empty URL. The code here does not check that the file exists.
 */
#include "KTRecipeStep.h"

#include "KTRecipe.h"

namespace {
// Index 3 with "still.jpg" gives "steps/03_still.jpg"; two digits are a minimum, so 120 stays
// "120". The legacy import names its copies by the same pattern, so both have to change together.
QString stepFile(int index, const char *suffix)
{
    return QStringLiteral("steps/%1_%2").arg(index, 2, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
}

QUrl fileUrl(const std::optional<QString> &path)
{
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}
}

std::shared_ptr<KTRecipe> KTRecipeStep::recipe() const
{
    return std::static_pointer_cast<KTRecipe>(toOne(QStringLiteral("recipe")));
}

QString KTRecipeStep::videoFile() const
{
    return stepFile(index(), "video.m4v");
}

QString KTRecipeStep::imageFile() const
{
    return stepFile(index(), "still.jpg");
}

QString KTRecipeStep::audioFile() const
{
    return stepFile(index(), "audio.mp3");
}

std::optional<QString> KTRecipeStep::inRecipeFolder(const QString &file) const
{
    const auto owner = recipe();
    const auto folder = owner ? owner->filesPath() : std::nullopt;
    return folder ? std::optional<QString>(*folder + QLatin1Char('/') + file) : std::nullopt;
}

std::optional<QString> KTRecipeStep::videoPath() const
{
    return inRecipeFolder(videoFile());
}

std::optional<QString> KTRecipeStep::imagePath() const
{
    return inRecipeFolder(imageFile());
}

std::optional<QString> KTRecipeStep::audioPath() const
{
    return inRecipeFolder(audioFile());
}

QUrl KTRecipeStep::videoUrl() const
{
    return fileUrl(videoPath());
}

QUrl KTRecipeStep::imageUrl() const
{
    return fileUrl(imagePath());
}

QUrl KTRecipeStep::audioUrl() const
{
    return fileUrl(audioPath());
}

const QHash<QString, QString> &KTRecipeStep::_keys()
{
    static const QHash<QString, QString> keys{{QStringLiteral("description"), QStringLiteral("desc")},
                                              {QStringLiteral("index"), QStringLiteral("index")},
                                              {QStringLiteral("recipe"), QStringLiteral("recipe")}};
    return keys;
}

std::shared_ptr<KTRecipeStep> KTRecipeStep::createFromDictionary(const QVariantMap &dictionary, const std::shared_ptr<KTRecipe> &,
                                                                  KTManagedObjectContext &context)
{
    auto step = createInContext(context);
    for (auto it = _keys().begin(); it != _keys().end(); ++it) {
        const QVariant value = _processValue(dictionary.value(it.key()));
        // A key without a valid value is skipped, which leaves that attribute as the new record
        // had it.
        if (value.isValid())
            step->_set(it.value(), value);
    }
    return step;
}
