/*
 * Keeps a card's still, preview and size in step with its recipe. Setting a recipe resets the
 * scale, starts an observer for each missing file and then asks for the downloads; an arrival
 * stops its own observer and refreshes the card. Activation only starts the growth: the preview is
 * loaded and played once that animation has finished, or later when its download arrives. A single
 * animation object serves growing and shrinking, so its end has to be checked against the card's
 * state.
 */
#include "KTFeaturedRecipeViewCell.h"

#include "model/KTRecipe.h"
#include "platform/KTDispatch.h"
#include "presentation/KTNotificationObserver.h"

#include <QPropertyAnimation>

KTFeaturedRecipeViewCell::KTFeaturedRecipeViewCell(QQuickItem *parent)
    : KTVideoCell(parent)
    , imageObserver(new KTNotificationObserver(this, QStringLiteral("onRecipeImageDownload"),
                                               [this](const KTNotification &) { _onImageDownload(); }))
    , loopObserver(new KTNotificationObserver(this, QStringLiteral("onRecipeLoopDownload"),
                                              [this](const KTNotification &) { _onLoopDownload(); }))
    , scaling(new QPropertyAnimation(this, "scale", this))
{
    connect(scaling, &QPropertyAnimation::finished, this, &KTFeaturedRecipeViewCell::scaleDidFinish);
}

KTFeaturedRecipeViewCell::~KTFeaturedRecipeViewCell()
{
    // The animation and both observers call back into this object, so they are stopped while its
    // members still exist.
    scaling->stop();
    imageObserver->stop();
    loopObserver->stop();
}

void KTFeaturedRecipeViewCell::setRecipe(std::shared_ptr<KTRecipe> recipe)
{
    if (recipe == shown)
        return;
    shown = std::move(recipe);
    // Stopped before the scale is reset, since a running animation would overwrite the 1 at its
    // next tick.
    scaling->stop();
    setScale(1);
    // The observers are in place before the downloads are requested, so a file announced during
    // downloadAssets() is not missed.
    observeMissingAssets();
    if (shown)
        shown->downloadAssets();
    updateImage(shown ? shown->imageFile().value_or(QString()) : QString(), QUrl());
    emit recipeChanged();
}

QString KTFeaturedRecipeViewCell::recipeName() const
{
    return shown ? shown->name().value_or(QString()) : QString();
}

void KTFeaturedRecipeViewCell::observeMissingAssets()
{
    // Rebinding drops whatever the previous recipe posted that is still on its way.
    imageObserver->stop();
    loopObserver->stop();
    if (!shown)
        return;
    // Each file has its own observer, so the arrival of one does not end the wait for the other.
    if (!shown->imageFile())
        imageObserver->observe(shown.get());
    if (!shown->loopFile())
        loopObserver->observe(shown.get());
}

bool KTFeaturedRecipeViewCell::isObservingImage() const
{
    return imageObserver->isObserving();
}

bool KTFeaturedRecipeViewCell::isObservingLoop() const
{
    return loopObserver->isObserving();
}

void KTFeaturedRecipeViewCell::_setActive(bool isActive)
{
    KTVideoCell::_setActive(isActive);
    if (isActive)
        scaleTo(kActiveScale, kGrowMs, QEasingCurve::InQuad);
    else
        scaleTo(1, kShrinkMs, QEasingCurve::OutQuad);
}

void KTFeaturedRecipeViewCell::scaleTo(qreal target, int durationMs, QEasingCurve::Type curve)
{
    // A new change of size replaces one under way, whose end then does nothing.
    scaling->stop();
    scaling->setDuration(durationMs);
    scaling->setEasingCurve(curve);
    // No start value is set, so the animation begins at the current scale: a card caught at 1.05
    // while growing shrinks from 1.05, without a jump.
    scaling->setEndValue(target);
    scaling->start();
}

void KTFeaturedRecipeViewCell::scaleDidFinish()
{
    // The end of shrinking comes through here as well and must not start the preview.
    if (!isActive() || !shown)
        return;
    QPointer<KTFeaturedRecipeViewCell> self(this);
    // The card may be destroyed, deactivated or emptied before the queued call runs, hence the
    // weak pointer and the repeated checks. The recipe is read inside the call, so one set in the
    // meantime plays its own preview.
    KTDispatch::mainAsync([self] {
        if (!self || !self->isActive() || !self->shown)
            return;
        self->updateVideo(self->shown->loopUrl());
        self->play();
    });
}

void KTFeaturedRecipeViewCell::_onImageDownload()
{
    imageObserver->stop();
    if (shown)
        updateImage(shown->imageFile().value_or(QString()));
}

void KTFeaturedRecipeViewCell::_onLoopDownload()
{
    loopObserver->stop();
    // An inactive card shows its still only; it takes the preview when it is activated.
    if (!shown || !isActive())
        return;
    updateVideo(shown->loopUrl());
    play();
}

void KTFeaturedRecipeViewCell::stopObserving()
{
    // The recipe is kept, which lets resumeObserving() take up the wait again.
    imageObserver->stop();
    loopObserver->stop();
}

void KTFeaturedRecipeViewCell::resumeObserving()
{
    // Decides afresh from the files present now, so one that arrived in the meantime gets no
    // observer.
    observeMissingAssets();
    // A still that arrived while the card was in the pool is shown now.
    if (shown)
        updateImage(shown->imageFile().value_or(QString()));
}
