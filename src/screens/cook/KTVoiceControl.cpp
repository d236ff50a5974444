/*
 * Connects a keyword spotter to the class player. Switching listening on creates the spotter if
 * needed and starts it; each command heard goes through obey() to the player and is then announced
 * by commandObeyed. Starting, stopping and failing all pass through setState(), which holds the
 * listening flag and the current problem.
 */
#include "KTVoiceControl.h"

#include "KTRecipeClassViewController.h"
#include "KTStepByStepCell.h"
#include "cookmode/KTKeywordSpotter.h"
#include "platform/KTLogging.h"

KTVoiceControl::KTVoiceControl(KTRecipeClassViewController *player)
    : QObject(player)
    , player(player)
{
}

KTVoiceControl::~KTVoiceControl() = default;

KTKeywordSpotter *KTVoiceControl::recognizer()
{
    // One spotter serves all later listening, so its signals are connected once and a command is
    // not obeyed twice.
    if (spotter)
        return spotter;
    spotter = new KTKeywordSpotter(this);
    connect(spotter, &KTKeywordSpotter::commandHeard, this, [this](KTVoiceCommand command, double endSeconds) {
        obey(command);
        emit commandObeyed(command, endSeconds);
    });
    connect(spotter, &KTKeywordSpotter::failed, this, [this](KTVoiceError error, const QString &detail) {
        qCWarning(lcScreens).noquote() << "voice commands stopped:" << detail;
        // A failure turns the switch off and gives the reason; errors other than a missing
        // microphone are reported as VoiceUnavailable.
        setState(false, error == KTVoiceError::NoMicrophone ? NoMicrophone : VoiceUnavailable);
    });
    return spotter;
}

void KTVoiceControl::setListening(bool on)
{
    // Switching off after a failure returns here, because listening is already false, so the
    // problem stays until listening starts again.
    if (on == listening)
        return;
    if (on)
        recognizer()->listenToMicrophone();
    else if (spotter)
        spotter->stop();
    setState(on, NoProblem);
}

void KTVoiceControl::listenToFile(const QString &path, bool realTime)
{
    recognizer()->listenToFile(path, realTime);
    setState(true, NoProblem);
}

void KTVoiceControl::setState(bool on, Problem problem)
{
    // Each signal is sent only when its own value changes, after the new value is stored.
    if (on != listening) {
        listening = on;
        emit listeningChanged();
    }
    if (problem != currentProblem) {
        currentProblem = problem;
        emit problemChanged();
    }
}

void KTVoiceControl::obey(KTVoiceCommand command)
{
    if (!player)
        return;
    // May be null, so Repeat checks it; the other commands act on the player alone.
    KTStepByStepCell *cell = player->currentCell();
    switch (command) {
    case KTVoiceCommand::Next:
        player->setCurrentStep(player->currentStep() + 1, true);
        return;
    case KTVoiceCommand::Back:
        player->setCurrentStep(player->currentStep() - 1, true);
        return;
    case KTVoiceCommand::Repeat:
        if (cell)
            cell->onReplayPress();
        return;
    // Through the player, so the screen saver is given back on a spoken pause as on a tapped one.
    case KTVoiceCommand::Pause:
        player->pauseClass();
        return;
    case KTVoiceCommand::Play:
        player->playClass();
        return;
    }
}
