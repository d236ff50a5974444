#pragma once

#include "KTClassPagingMath.h"
#include "KTRecipePlayer.h"
#include "KTRecipeMenuViewController.h"
#include "KTRecipeStepsMenuDelegate.h"
#include "KTRecipeStepsMenuViewController.h"
#include "KTStepByStepCell.h"
#include "cook/KTVoiceControl.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTTableView.h"

#include <QPointer>

#include <memory>

class KTNotificationObserver;
class KTRecipe;
class KTScreenAwake;
class KTRecipeStep;

// The cooking class player: the class's steps as pages of one list along y, exactly one of
// them current, playing its video over its still with its narration heard once. A drag turns
// at most one page; the steps panel picks any step. On a phone its view is turned a quarter
// turn (landscape) and the player closes when the device is held upright again.
class KTRecipeClassViewController : public KTBaseViewController,
                                    public KTRecipePlayer,
                                    public KTRecipeStepsMenuDelegate,
                                    public KTTableViewDataSource,
                                    public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    // Outlets the scene assigns. The stage is the view the player shows: landscape on a phone
    // (the window's height wide), where the player turns it a quarter turn to fill the window.
    Q_PROPERTY(QQuickItem *stageView MEMBER _stage_view NOTIFY outletsChanged)
    Q_PROPERTY(KTTableView *stepsView READ stepsView WRITE setStepsView NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *backButton MEMBER _back_btn NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *stepsMenuView MEMBER _steps_menu_view NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *ingredientsMenuView MEMBER _ingredients_menu_view NOTIFY outletsChanged)
    // What the scene lays out with.
    Q_PROPERTY(int pitch READ pitch CONSTANT)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(QString recipeName READ recipeName NOTIFY recipeChanged)
    // The current step as a screen reader says it: its number of the class's and its text.
    Q_PROPERTY(QString currentStepText READ currentStepText NOTIFY currentStepChanged)
    // Cook mode's voice commands: null until the player first shows.
    Q_PROPERTY(KTVoiceControl *voiceControl READ voiceControl NOTIFY voiceControlChanged)

public:
    static constexpr double kSpringBackSeconds = 0.25;
    // Flickable's deceleration in px/s², several times Qt's default: the fast rate of a pager.
    static constexpr qreal kFastDeceleration = 6000;

    explicit KTRecipeClassViewController(QQuickItem *parent = nullptr);
    ~KTRecipeClassViewController() override;

    // Nothing for the recipe already held; otherwise its ordered steps become the pages.
    void setRecipe(const std::shared_ptr<KTRecipe> &recipe) override;
    std::shared_ptr<KTRecipe> recipe() const { return _recipe; }
    QString recipeName() const;

    // Makes step `step` current: the previous current cell is deactivated, the visible cell of
    // the new step activated (loaded, not yet playing) and the steps panel told. Steps outside
    // the class, and the current step while it has its cell, are ignored.
    void setCurrentStep(int step);
    // From the steps panel: also scrolls to the step, which plays once the scroll ends.
    void setCurrentStep(int step, bool animated) override;
    int currentStep() const { return _currentStep; }
    // The cell of the current step, or null when its page is not on screen.
    KTStepByStepCell *currentCell() const { return _current; }
    KTStepByStepCell *cellForStep(int step) const;
    QString currentStepText() const;

    // The offset that brings a step into its resting place (may lie outside the content).
    float _indexToY(int index) const;
    // Where the pages rest for a step, within the content: what drags and the panel scroll to.
    qreal restingOffset(int index) const;
    int pitch() const { return math.constants().pitch; }
    Q_INVOKABLE qreal leadingInset(qreal frameHeight) const { return math.leadingInset(frameHeight); }
    Q_INVOKABLE qreal trailingInset(qreal frameHeight) const { return math.trailingInset(frameHeight); }

    // Leaves the player: the stack pops it, animated.
    Q_INVOKABLE void closeView();

    // Cook mode. The class opens at its start step (where it was left, when continued) without
    // paging through the others; each step reached becomes the recipe's resume point.
    void setStartStep(int step) override { _start_step = step; }
    // The class plays from its appearance, and again from each page turn, until it is paused
    // or the player leaves; while it plays the screen is kept awake.
    Q_INVOKABLE void pauseClass();
    Q_INVOKABLE void playClass();
    bool isClassPlaying() const { return classPlaying; }
    // Null until the class first plays.
    KTScreenAwake *screenAwake() const { return awake; }

    QQuickItem *stageView() const { return _stage_view; }
    KTTableView *stepsView() const { return _steps_view; }
    void setStepsView(KTTableView *table);
    KTRecipeStepsMenuViewController *stepsMenu() const { return _steps_menu_controller; }
    KTRecipeMenuViewController *ingredientsMenu() const { return _ingredients_menu_controller; }
    KTVoiceControl *voiceControl() const { return _voice_control; }

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    void scrollViewWillBeginDragging(KTTableView *tableView) override;
    void scrollViewWillEndDragging(KTTableView *tableView, QPointF velocity, QPointF *targetContentOffset) override;
    void scrollViewDidEndDecelerating(KTTableView *tableView) override;
    void scrollViewDidEndScrollingAnimation(KTTableView *tableView) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override;

signals:
    void outletsChanged();
    void currentStepChanged();
    void recipeChanged();
    void classPlayingChanged();
    void voiceControlChanged();

private:
    void _onViewRotate();
    void playCurrent();
    // Cook mode (KTRecipeClassViewControllerCook.cpp).
    void showCookMode();
    void hideCookMode();
    void adoptCurrentCell();
    qreal pageFrameHeight() const;
    qreal pageContentHeight() const;
    void showStartStep();
    void recordStepReached();
    void setClassPlaying(bool playing);

    const KTClassPagingMath math;
    const bool tablet;

    QPointer<QQuickItem> _stage_view;
    QPointer<KTTableView> _steps_view;
    QPointer<QQuickItem> _back_btn;
    QPointer<QQuickItem> _steps_menu_view;
    QPointer<QQuickItem> _ingredients_menu_view;
    QPointer<KTRecipeStepsMenuViewController> _steps_menu_controller;
    QPointer<KTRecipeMenuViewController> _ingredients_menu_controller;

    std::shared_ptr<KTRecipe> _recipe;
    QList<std::shared_ptr<KTRecipeStep>> _steps;
    int _currentStep = 0;
    QPointer<KTStepByStepCell> _current;
    int _scroll_starting_index = -1;
    KTNotificationObserver *rotationObserver;
    int _start_step = 0;
    bool classPlaying = false;
    KTScreenAwake *awake = nullptr;
    QPointer<KTVoiceControl> _voice_control;
};
