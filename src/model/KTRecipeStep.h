#pragma once

#include "store/KTManagedObject.h"
#include "store/KTManagedObjectContext.h"

#include <QUrl>

class KTRecipe;

// One step of a cooking class: its text and, by its index, its video, still and narration.
class KTRecipeStep : public KTEntity<KTRecipeStep, KTManagedObject>
{
public:
    static constexpr char className[] = "KTRecipeStep";

    struct Attribute {
        static inline constinit KTAttribute<int> index{"index"};
        static inline constinit KTAttribute<QString> desc{"desc"};
    };

    int index() const { return get(Attribute::index); }
    std::optional<QString> desc() const { return get(Attribute::desc); }
    std::shared_ptr<KTRecipe> recipe() const;

    // Relative to the recipe's folder: "steps/07_video.m4v" and so on.
    QString videoFile() const;
    QString imageFile() const;
    QString audioFile() const;
    std::optional<QString> videoPath() const;
    std::optional<QString> imagePath() const;
    std::optional<QString> audioPath() const;
    QUrl videoUrl() const;
    QUrl imageUrl() const;
    QUrl audioUrl() const;

    // Server key to attribute.
    static const QHash<QString, QString> &_keys();
    // A new step from the server's dictionary; the recipe links it when it stores its steps.
    static std::shared_ptr<KTRecipeStep> createFromDictionary(const QVariantMap &dictionary, const std::shared_ptr<KTRecipe> &recipe,
                                                              KTManagedObjectContext &context);

private:
    std::optional<QString> inRecipeFolder(const QString &file) const;
};
