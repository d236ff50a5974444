#pragma once

#include <QString>

// Local notifications: a desktop notification through the freedesktop notification service
// when a session bus answers, otherwise an in-app banner, announced as "KTInAppBanner" with
// the text under "text" (and the sound's name under "sound") for the screens to show.
namespace KTLocalNotification {
// `soundName` names a sound of the freedesktop sound theme; empty means the usual message sound.
void present(const QString &alertBody, const QString &soundName = QString());

// Whether the application runs in the background; kept by the application delegate.
void setApplicationInBackground(bool inBackground);
bool applicationInBackground();
}
