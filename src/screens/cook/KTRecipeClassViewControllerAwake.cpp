// The class player's playing state, which keeps the screen awake while the class plays.
#include "screens/KTRecipeClassViewController.h"

#include "cookmode/KTScreenAwake.h"

void KTRecipeClassViewController::pauseClass()
{
    if (_current)
        _current->pause();
    setClassPlaying(false);
}

void KTRecipeClassViewController::playClass()
{
    playCurrent();
}

void KTRecipeClassViewController::setClassPlaying(bool playing)
{
    if (playing == classPlaying)
        return;
    classPlaying = playing;
    // Made on the first play, so nothing of it exists before the player shows.
    if (playing && !awake)
        awake = new KTScreenAwake(this);
    if (awake)
        awake->setPlaying(playing);
    emit classPlayingChanged();
}
