/*
 * Fills a recipe card with a name and either a still from a file or a remote thumbnail.
 * setRecipe() stores the recipe and defers the rest to applyRecipe() on the main queue, which
 * picks the picture through updateImage(). Decoded stills arrive later and are matched against the
 * current path, since a card can change recipes meanwhile.
 */
#include "KTRecipeViewCell.h"

#include "model/KTRecipe.h"
#include "platform/KTDecodedImages.h"
#include "platform/KTDispatch.h"
#include "presentation/KTImageView.h"

#include <QQuickWindow>

KTRecipeViewCell::KTRecipeViewCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTRecipeViewCell::setImageView(KTImageView *view)
{
    if (view == picture)
        return;
    picture = view;
    emit imageViewChanged();
}

void KTRecipeViewCell::setThumbnailView(KTImageView *view)
{
    if (view == thumbnail)
        return;
    thumbnail = view;
    emit thumbnailViewChanged();
}

void KTRecipeViewCell::setRecipe(std::shared_ptr<KTRecipe> recipe)
{
    if (recipe == shown)
        return;
    shown = std::move(recipe);
    setScale(1);
    QPointer<KTRecipeViewCell> self(this);
    // applyRecipe() reads the recipe when it runs, so after two quick changes both queued calls
    // apply the latest one.
    KTDispatch::mainAsync([self] {
        if (self)
            self->applyRecipe();
    });
}

void KTRecipeViewCell::applyRecipe()
{
    updateImage(shown ? shown->imageFile().value_or(QString()) : QString());
    name = shown ? shown->name().value_or(QString()) : QString();
    insets = kNameInsets;
    emit nameTextChanged();
}

void KTRecipeViewCell::updateImage(const QString &path)
{
    // No path always acts: a card moved to a recipe without a still loads that one's thumbnail.
    if (!path.isEmpty() && path == currentImage)
        return;
    currentImage = path;
    // Cleared at once, so the previous recipe's still does not linger while the new one is
    // decoded.
    if (picture)
        picture->setImage(QImage());
    if (!path.isEmpty()) {
        setShowsThumbnail(false);
        QPointer<KTRecipeViewCell> self(this);
        KTDecodedImages::shared().request(path, decodeSize(), this, [self, path](const QImage &image) {
            // A result for an earlier path is dropped: if the card went from A to B, A's late
            // image no longer matches.
            if (self && self->picture && self->currentImage == path)
                self->picture->setImage(image);
        });
        return;
    }
    if (thumbnail)
        thumbnail->setImage(QImage());
    setShowsThumbnail(shown != nullptr);
    if (shown && thumbnail)
        thumbnail->setImageWithURL(shown->thumbnailUrl(), {});
}

void KTRecipeViewCell::setShowsThumbnail(bool shows)
{
    if (shows == thumbnailShown)
        return;
    thumbnailShown = shows;
    emit showsThumbnailChanged();
}

// Size in device pixels: a picture of 100 by 80 at a ratio of 2 asks for 200 by 160. Before the
// picture has a size, the result is an empty QSize.
QSize KTRecipeViewCell::decodeSize() const
{
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return {};
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (picture->size() * ratio).toSize();
}
