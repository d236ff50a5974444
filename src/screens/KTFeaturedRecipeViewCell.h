#pragma once

#include "KTVideoCell.h"

#include <QEasingCurve>
#include <QPointer>

#include <memory>

class KTNotificationObserver;
class KTRecipe;
class QPropertyAnimation;

// The large card of the weekly menus: the recipe's still, and while it is the selected card it
// is scaled up and loops the recipe's preview. It asks the recipe for its still and preview and
// fills itself in when they arrive.
class KTFeaturedRecipeViewCell : public KTVideoCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString recipeName READ recipeName NOTIFY recipeChanged)

public:
    static constexpr qreal kActiveScale = 1.1;
    static constexpr int kGrowMs = 300;
    static constexpr int kShrinkMs = 500;

    explicit KTFeaturedRecipeViewCell(QQuickItem *parent = nullptr);
    ~KTFeaturedRecipeViewCell() override;

    std::shared_ptr<KTRecipe> recipe() const { return shown; }
    // Nothing for the recipe already shown. Otherwise back to its normal size, still only,
    // watching for the still and preview it lacks, which it asks the recipe to download.
    void setRecipe(std::shared_ptr<KTRecipe> recipe);
    QString recipeName() const;

    // Whether the card waits for its recipe's still or preview.
    bool isObservingImage() const;
    bool isObservingLoop() const;

signals:
    void recipeChanged();

protected:
    void _setActive(bool active) override;
    void stopObserving() override;
    void resumeObserving() override;

private:
    void observeMissingAssets();
    void _onImageDownload();
    void _onLoopDownload();
    void scaleTo(qreal scale, int durationMs, QEasingCurve::Type curve);
    void scaleDidFinish();

    std::shared_ptr<KTRecipe> shown;
    KTNotificationObserver *imageObserver;
    KTNotificationObserver *loopObserver;
    QPropertyAnimation *scaling;
};
