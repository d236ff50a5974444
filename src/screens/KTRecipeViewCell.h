#pragma once

// The registrations need the full types behind the inline getters.
#include "presentation/KTImageView.h"
#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QPointer>
#include <QString>

#include <memory>

class KTRecipe;

// The small card of the library and the downloads: the recipe's still from its folder, or else
// its remote thumbnail, and its name. It never downloads the recipe's files itself.
class KTRecipeViewCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    // The still from the recipe's folder.
    Q_PROPERTY(KTImageView *imageView READ imageView WRITE setImageView NOTIFY imageViewChanged)
    // The remote thumbnail, shown in the same place while the recipe has no still of its own.
    Q_PROPERTY(KTImageView *thumbnailView READ thumbnailView WRITE setThumbnailView NOTIFY thumbnailViewChanged)
    Q_PROPERTY(bool showsThumbnail READ showsThumbnail NOTIFY showsThumbnailChanged)
    Q_PROPERTY(QString nameText READ nameText NOTIFY nameTextChanged)
    Q_PROPERTY(int nameInsets READ nameInsets NOTIFY nameTextChanged)

public:
    static constexpr int kNameInsets = 10;

    explicit KTRecipeViewCell(QQuickItem *parent = nullptr);

    KTImageView *imageView() const { return picture; }
    void setImageView(KTImageView *view);
    KTImageView *thumbnailView() const { return thumbnail; }
    void setThumbnailView(KTImageView *view);
    bool showsThumbnail() const { return thumbnailShown; }
    QString nameText() const { return name; }
    int nameInsets() const { return insets; }

    std::shared_ptr<KTRecipe> recipe() const { return shown; }
    // Nothing for the recipe already shown; otherwise its still (or thumbnail) and name appear
    // on the next turn of the main queue.
    void setRecipe(std::shared_ptr<KTRecipe> recipe);
    int index() const { return itemIndex; }
    void setIndex(int index) { itemIndex = index; }

    // The still read from the file; for an empty path, the recipe's remote thumbnail.
    void updateImage(const QString &path);
    QString imagePath() const { return currentImage; }

signals:
    void imageViewChanged();
    void thumbnailViewChanged();
    void showsThumbnailChanged();
    void nameTextChanged();

private:
    void applyRecipe();
    void setShowsThumbnail(bool shows);
    QSize decodeSize() const;

    QPointer<KTImageView> picture;
    QPointer<KTImageView> thumbnail;
    std::shared_ptr<KTRecipe> shown;
    QString currentImage;
    QString name;
    int insets = 0;
    bool thumbnailShown = false;
    int itemIndex = -1;
};
