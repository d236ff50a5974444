#pragma once

#include "KTVideoCell.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class KTRecipeStep;

// A page of the class player: the step's still, its video over it and its narration. The
// narration is heard once while the video loops; only becoming active again or the replay
// button starts it from the beginning. Both players are driven on the main thread.
class KTStepByStepCell : public KTVideoCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stepNumber READ stepNumber NOTIFY recipeStepChanged)
    Q_PROPERTY(bool stepNumberHidden READ isStepNumberHidden NOTIFY recipeStepChanged)
    Q_PROPERTY(QString stepDescription READ stepDescription NOTIFY recipeStepChanged)

public:
    explicit KTStepByStepCell(QQuickItem *parent = nullptr);
    ~KTStepByStepCell() override;

    // Shows the step's number, text and still; its video waits until the cell is active.
    void setRecipeStep(std::shared_ptr<KTRecipeStep> recipeStep);
    std::shared_ptr<KTRecipeStep> recipeStep() const { return step; }

    // "%d." with the step's index; the opening step (index 0) shows none.
    QString stepNumber() const { return numberText; }
    bool isStepNumberHidden() const { return numberHidden; }
    // The step's text, or the recipe's name on the opening step.
    QString stepDescription() const { return descriptionText; }
    QUrl audioUrl() const { return _audio_url; }
    // Set once the video reached its end: the narration is not started again until a replay
    // or a new activation.
    bool isAudioMuted() const { return _mute_audio; }

    // Only while the cell is active: the narration and the video from their beginning.
    Q_INVOKABLE void onReplayPress();

    void pause() override;
    // Back to the start of the video and of the narration.
    void reset() override;

    // The narration's player, made at the video's first frame on the first play that needs it;
    // null before, and when the step has no narration that loads.
    // A QMediaPlayer, held as a plain object like the video's.
    QObject *audioPlayer() const { return _audio_player.data(); }

signals:
    void recipeStepChanged();

protected:
    void _setActive(bool active) override;
    void onPlay() override;
    void onPlayComplete() override;
    void _cleanupPlayer() override;

private slots:
    void onNarrationStatusChanged();
    void onFirstFrame();

private:
    bool narrationDue() const;
    void awaitFirstFrame();
    bool makeAudioPlayer();
    void rewindNarration();
    void releaseAudioPlayer();
    static QUrl existingFile(const QUrl &url);

    std::shared_ptr<KTRecipeStep> step;
    QString numberText;
    bool numberHidden = true;
    QString descriptionText;
    QUrl _audio_url;
    QPointer<QObject> _audio_player;
    // Pending while a first play waits for the video's first frame to make the narration's player.
    KTPendingConnection firstFrameWait;
    bool _mute_audio = false;
    // The narration ran to its end since it was last rewound.
    bool narrationFinished = false;
};
