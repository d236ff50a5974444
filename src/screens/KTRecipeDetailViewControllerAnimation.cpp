// The detail screen opening and closing: the picture grows out of the card (or fades in) and
// shrinks back into it (or fades out); a drag released near the top closes it.
#include "KTRecipeDetailViewController.h"

#include "KTMainViewController.h"
#include "model/KTRecipe.h"
#include "platform/KTAnalytics.h"

#include <algorithm>

void KTRecipeDetailViewController::showWithFrame(const QRectF &frame)
{
    showWithFrame(frame, {});
}

// The opening runs in two stages: the picture fades in at the given frame, then moves to its
// resting place while the other views fade in, and finishOpening() follows. A null frame puts the
// picture at its resting place from the start, so the move changes nothing.
void KTRecipeDetailViewController::showWithFrame(const QRectF &frame, std::function<void()> callback)
{
    // Keeps a movie that becomes ready during the opening still, since onMovieStatusChanged()
    // starts one only while this flag is set; finishOpening() sets it through _play().
    _is_playing = false;
    // Each show and hide takes a new number, and a delayed step goes on only while its own number
    // is current. If showing takes 1 and hiding takes 2 before the fade ends, the fade's callback
    // finds 2 instead of 1 and never starts the move.
    const int opening = ++presentation;
    if (_scroll_view)
        _scroll_view->setContentOffset(QPointF());
    const KTView picture(_image_view);
    for (KTView view : {KTView(_backBtn), KTView(_back_btn), KTView(_content_view), KTView(_share_btn), KTView(_titlebar_view), picture})
        view.setAlpha(0);
    // Kept for hide(), which shrinks the picture back into the same frame.
    _frame = frame;
    const QRectF resting = restingFrame();
    KTView(_image_view).setFrame(frame.isNull() ? resting : frame);
    KTView(_scroll_background).setAlpha(0);
    KTView(_video_view).setAlpha(0);

    QPointer<KTRecipeDetailViewController> self(this);
    // A promo keeps its title bar and content invisible: their target alpha is 0.
    const qreal bars = isPromo() ? 0 : 1;
    KTViewAnimation(kFadeInSeconds, 0, QEasingCurve::OutQuad).alpha(picture, 1).start([self, opening, resting, bars, callback] {
        if (!self || self->presentation != opening)
            return;
        KTViewAnimation(kMoveSeconds)
            .frame(KTView(self->_image_view), resting)
            .alpha(KTView(self->_video_view), 1)
            .alpha(KTView(self->_scroll_background), 1)
            .alpha(KTView(self->_back_btn), 1)
            .alpha(KTView(self->_backBtn), 1)
            .alpha(KTView(self->_share_btn), 1)
            .alpha(KTView(self->_titlebar_view), bars)
            .alpha(KTView(self->_content_view), bars)
            .start([self, opening, callback] {
                if (self && self->presentation == opening)
                    self->finishOpening(callback);
            });
    });

    if (!_recipe)
        return;
    if (_recipe->isPromo()) {
        KTAnalytics::shared().tagEvent(QStringLiteral("RecipeIsPromo"));
        return;
    }
    const auto hrid = _recipe->hrid();
    KTAnalytics::shared().tagEvent(QStringLiteral("ViewDetailClass"), hrid ? QVariantMap{{QStringLiteral("id"), *hrid}} : QVariantMap());
}

// Last step of an opening that was not overtaken. The callback is called on the movie branch,
// right after _play(), which may only have marked the movie as waiting until it is loaded.
void KTRecipeDetailViewController::finishOpening(const std::function<void()> &callback)
{
    if (_movie_player) {
        if (_movie_layer)
            _movie_layer->setVisible(true);
        _play();
        if (callback)
            callback();
    } else {
        // With a movie this waits for _onPlayComplete(); without one there is no end to wait for,
        // so it is done here.
        prepareClassVideos();
    }
    _updateContentSize();
}

void KTRecipeDetailViewController::hide(std::function<void()> completion)
{
    const int closing = ++presentation;
    _pause();
    if (_movie_player) {
        // The picture keeps the movie's last frame while it shrinks; a movie that showed none
        // (an audio stream, a stream that failed) leaves the picture as it is.
        if (_has_video && _image_view) {
            // Has to be read before _cleanupPlayer() drops the movie's frames, and set before the
            // layer is hidden, so that the picture underneath already matches.
            const QImage still = _stillAtTime();
            if (!still.isNull())
                _image_view->setImage(still);
        }
        if (_movie_layer)
            _movie_layer->setVisible(false);
    }
    // A page scrolled beyond the threshold gets time to glide back to its top before the picture
    // starts to shrink. The offset is read before setContentOffset() starts changing it.
    double delay = 0;
    if (!isPromo() && _scroll_view) {
        if (_scroll_view->contentOffset().y() > kScrolledCloseOffset)
            delay = kScrolledCloseDelaySeconds;
        _scroll_view->setContentOffset(QPointF(), true);
    }
    KTViewAnimation animation(kCloseSeconds, delay, QEasingCurve::OutQuad);
    // Without a card frame there is nothing to shrink into, so the picture fades out where it is.
    if (_frame.isNull())
        animation.alpha(KTView(_image_view), 0);
    else
        animation.frame(KTView(_image_view), _frame);
    animation.alpha(KTView(_back_btn), 0)
        .alpha(KTView(_content_view), 0)
        .alpha(KTView(_share_btn), 0)
        .alpha(KTView(_titlebar_view), 0)
        .alpha(KTView(_video_view), 0);
    QPointer<KTRecipeDetailViewController> self(this);
    animation.start([self, closing, completion = std::move(completion)] {
        // The completion comes before both checks, so the caller hears of the end even if the
        // screen is gone or has been shown again.
        if (completion)
            completion();
        if (!self || self->presentation != closing)
            return;
        // Reached only if no later show or hide took a new number; otherwise this would tear down
        // the player and recipe of a screen that is open again.
        self->_cleanupPlayer();
        self->setRecipe(nullptr);
    });
}

// The page is as tall as the screen, except for a purchasable recipe, where it ends at the
// content's bottom edge: content at y 300 and 900 tall gives 1200. The signal is left out when the
// height is practically unchanged.
void KTRecipeDetailViewController::_updateContentSize()
{
    if (!_recipe)
        return;
    qreal height = this->height();
    if (_recipe->isPurchasable() && _content_view) {
        const QRectF content = KTView(_content_view).frame();
        height = content.y() + content.height();
    }
    if (qFuzzyCompare(height, contentSizeHeight))
        return;
    contentSizeHeight = height;
    emit contentHeightChanged();
}

void KTRecipeDetailViewController::scrollViewWillEndDragging(KTTableView *tableView, QPointF, QPointF *targetContentOffset)
{
    // A page no taller than the screen only stretches past its top; it rests inside its bounds.
    targetContentOffset->setY(std::clamp(targetContentOffset->y(), 0.0, tableView->maximumContentOffset().y()));
    // Closing takes a release in the first quarter of the page, under 300 for a page 1200 tall,
    // and a scroll that would settle exactly at the origin. The target is compared after clamping,
    // so a pull past the top, say to -40, counts as 0.
    const bool nearTheTop = tableView->contentOffset().y() < tableView->contentSize().height() / 4;
    if (nearTheTop && *targetContentOffset == QPointF() && _delegate)
        _delegate->showDetailView(false);
}
