#pragma once

#include <QMediaPlayer>

// The screens hold their players as plain objects (so the app never links Qt Multimedia); the
// tests look at them as the media players they are.
inline QMediaPlayer *mediaPlayerOf(QObject *player)
{
    return qobject_cast<QMediaPlayer *>(player);
}
