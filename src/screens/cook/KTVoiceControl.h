#pragma once

#include "cookmode/KTVoiceCommand.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class KTKeywordSpotter;
class KTRecipeClassViewController;

// Voice commands for the class player it belongs to: off until switched on, and while on it
// turns what is heard into the player's own operations. The recognizer (and its module) is
// made only when listening first starts.
class KTVoiceControl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class player makes its voice control")
    Q_PROPERTY(bool listening READ isListening NOTIFY listeningChanged)
    Q_PROPERTY(Problem problem READ problem NOTIFY problemChanged)

public:
    enum Problem { NoProblem, NoMicrophone, VoiceUnavailable };
    Q_ENUM(Problem)

    explicit KTVoiceControl(KTRecipeClassViewController *player);
    ~KTVoiceControl() override;

    bool isListening() const { return listening; }
    Problem problem() const { return currentProblem; }
    // The switch: on listens to the default microphone.
    Q_INVOKABLE void setListening(bool on);
    // Listens to a WAV file instead of the microphone (tests and the benchmark).
    void listenToFile(const QString &path, bool realTime);

    // What a command does to the player.
    void obey(KTVoiceCommand command);

signals:
    void listeningChanged();
    void problemChanged();
    void commandObeyed(KTVoiceCommand command, double endSeconds);

private:
    KTKeywordSpotter *recognizer();
    void setState(bool listening, Problem problem);

    QPointer<KTRecipeClassViewController> player;
    KTKeywordSpotter *spotter = nullptr;
    bool listening = false;
    Problem currentProblem = NoProblem;
};
