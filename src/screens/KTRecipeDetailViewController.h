#pragma once

#include "KTRecipeDetail.h"
#include "KTRecipeOrderViewController.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTImageView.h"
#include "presentation/KTTableView.h"
#include "presentation/KTTableViewDataSource.h"

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QRectF>

#include <memory>

class KTMainViewController;
class KTNotificationObserver;
class KTRecipe;
class KTVideoFrames;

// One recipe above the main screen's lists: its picture grows out of the card that was tapped
// and shrinks back into it on closing, the recipe's hype movie plays once over the picture,
// and below it sit the class download or play control, sharing and the order area.
// Created once by the main screen's embed and reused for every recipe opened.
class KTRecipeDetailViewController : public KTBaseViewController,
                                     public KTRecipeDetail,
                                     public KTTableViewDataSource,
                                     public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    // Outlets the scene assigns.
    Q_PROPERTY(KTTableView *scrollView READ scrollView WRITE setScrollView NOTIFY outletsChanged)
    Q_PROPERTY(KTImageView *imageView MEMBER _image_view NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *videoView MEMBER _video_view NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *scrollBackground MEMBER _scroll_background NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *titlebarView MEMBER _titlebar_view NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *ownBackButton MEMBER _back_btn NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *shareButton MEMBER _share_btn NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *contentView MEMBER _content_view NOTIFY outletsChanged)
    // What the scene shows.
    Q_PROPERTY(QString recipeTitle READ recipeTitle NOTIFY recipeChanged)
    Q_PROPERTY(bool promo READ isPromo NOTIFY recipeChanged)
    Q_PROPERTY(bool purchasable READ isPurchasable NOTIFY recipeChanged)
    Q_PROPERTY(bool shareHidden READ isShareHidden NOTIFY recipeChanged)
    Q_PROPERTY(bool classAvailable READ isClassAvailable NOTIFY classAvailableChanged)
    Q_PROPERTY(QRectF restingFrame READ restingFrame NOTIFY recipeChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // The height the embedded order screen asks for.
    Q_PROPERTY(qreal orderHeight READ orderHeight NOTIFY orderHeightChanged)
    // The number the player shows on the step where the class was left; 0 when there is nothing
    // to continue (the class is not on the device, was never left part-way, or was finished).
    Q_PROPERTY(int resumeStepNumber READ resumeStepNumber NOTIFY resumeChanged)

public:
    static constexpr double kFadeInSeconds = 0.5;
    static constexpr double kMoveSeconds = 0.5;
    static constexpr double kCloseSeconds = 0.3;
    static constexpr double kScrolledCloseDelaySeconds = 0.5;
    // Scrolled further down than this, closing first scrolls to the top.
    static constexpr qreal kScrolledCloseOffset = 200;

    explicit KTRecipeDetailViewController(QQuickItem *parent = nullptr);
    ~KTRecipeDetailViewController() override;

    // The picture's resting frame in the container, by idiom and kind of recipe.
    static QRectF restingFrame(bool tablet, bool promo);

    // What the main screen asks of it.
    void setBackBtn(QQuickItem *button) override;
    void setDelegate(KTMainViewController *mainScreen) override;
    void setRecipe(const std::shared_ptr<KTRecipe> &recipe) override;
    void showWithFrame(const QRectF &frame) override;
    void hide(std::function<void()> completion) override;

    std::shared_ptr<KTRecipe> recipe() const { return _recipe; }
    // The block runs after the movie starts, and only when there is a movie.
    void showWithFrame(const QRectF &frame, std::function<void()> callback);

    // The HTML body of the sharing e-mail.
    QString sharingMarkup() const;
    // Whether a mail handler is there to send it; by default whether "mailto:" opens anywhere.
    using MailCheck = std::function<bool()>;
    static void setCanSendMail(MailCheck check);

    // Actions.
    Q_INVOKABLE void _onSharePress();
    Q_INVOKABLE void _onDownloadPress();
    Q_INVOKABLE void _onPlayPress();
    Q_INVOKABLE void _onMoviePress();
    Q_INVOKABLE void emailButtonPressed();
    // The order area's start: the pantry options, through sign-in when needed.
    Q_INVOKABLE void _onOrderPress();
    // Opens the player at the step where the class was left.
    Q_INVOKABLE void _onContinuePress();
    int resumeStepNumber() const { return resumeNumber; }

    // The movie: null without a hype file.
    // A QMediaPlayer, held as a plain object (see KTVideoCell).
    QObject *moviePlayer() const { return _movie_player; }
    QQuickItem *movieLayer() const { return _movie_layer; }
    bool isPlaying() const { return _is_playing; }
    bool hasVideo() const { return _has_video; }

    KTTableView *scrollView() const { return _scroll_view; }
    KTImageView *imageView() const { return _image_view; }
    QQuickItem *titlebarView() const { return _titlebar_view; }
    void setScrollView(KTTableView *table);
    QString recipeTitle() const;
    bool isPromo() const;
    bool isPurchasable() const;
    bool isShareHidden() const;
    bool isClassAvailable() const { return classAvailable; }
    QRectF restingFrame() const;
    qreal contentHeight() const { return contentSizeHeight; }
    qreal orderHeight() const;

    int numberOfRowsInSection(KTTableView *, int) override { return 0; }
    void cellForRowAtIndexPath(KTTableView *, KTTableViewCell *, const KTIndexPath &) override {}
    void scrollViewWillEndDragging(KTTableView *tableView, QPointF velocity, QPointF *targetContentOffset) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender) override;
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override;
    // The embedded order screen.
    KTRecipeOrderViewController *orderViewController() const { return _order_vc; }

public slots:
    // The back buttons' action: the main screen closes this screen.
    void _onBackPress();

signals:
    void outletsChanged();
    void recipeChanged();
    void classAvailableChanged();
    void contentHeightChanged();
    void orderHeightChanged();
    void resumeChanged();

private slots:
    void onMovieStatusChanged();

private:
    void fillForRecipe();
    void showPicture();
    void _onImageDownload(const std::shared_ptr<KTRecipe> &recipe);
    void makeMovie();
    void setClassAvailable(bool available);
    bool _recipeIsDownloadComplete();
    void _updateContentSize();
    void finishOpening(const std::function<void()> &callback);
    void _play();
    void _pause();
    void _onPlayComplete();
    void prepareClassVideos();
    void _cleanupPlayer();
    bool isMovieReady() const;
    // The frame the movie showed last; null when it showed none.
    QImage _stillAtTime() const;
    void showMailAlert();
    void sendSharingMail();
    void updateResume();

    const bool tablet;

    QPointer<KTTableView> _scroll_view;
    QPointer<KTImageView> _image_view;
    QPointer<QQuickItem> _video_view;
    QPointer<QQuickItem> _scroll_background;
    QPointer<QQuickItem> _titlebar_view;
    QPointer<QQuickItem> _back_btn;
    QPointer<QQuickItem> _share_btn;
    QPointer<QQuickItem> _content_view;
    QPointer<QQuickItem> _backBtn;
    QMetaObject::Connection backConnection;
    QPointer<KTMainViewController> _delegate;
    QPointer<KTRecipeOrderViewController> _order_vc;

    std::shared_ptr<KTRecipe> _recipe;
    // A QMediaPlayer and its VideoOutput, made through the QML engine for each recipe with a hype.
    QPointer<QObject> _movie_player;
    QPointer<QQuickItem> _movie_layer;
    std::unique_ptr<KTVideoFrames> movieFrames;
    bool _is_playing = false;
    bool _has_video = false;
    bool waitingForReady = false;
    bool endObserved = false;
    QRectF _frame;
    // Counts openings and closings, so an animation that another one replaced ends quietly.
    int presentation = 0;
    bool classAvailable = false;
    qreal contentSizeHeight = 0;
    KTNotificationObserver *imageObserver = nullptr;
    KTNotificationObserver *resumeObserver = nullptr;
    // Where the class continues: a position among the ordered steps, and the number shown for it.
    int resumePosition = 0;
    int resumeNumber = 0;
};
