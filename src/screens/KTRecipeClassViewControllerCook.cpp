// Cook mode in the class player: made when the player first shows, so nothing of it exists
// before; it only listens once the person switches voice on.
#include "KTRecipeClassViewController.h"

#include "cook/KTVoiceControl.h"

void KTRecipeClassViewController::showCookMode()
{
    if (_voice_control)
        return;
    _voice_control = new KTVoiceControl(this);
    emit voiceControlChanged();
}

void KTRecipeClassViewController::hideCookMode()
{
    // The microphone is not left on for a player that has gone.
    if (_voice_control)
        _voice_control->setListening(false);
}
