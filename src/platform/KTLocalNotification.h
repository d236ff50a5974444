#pragma once

#include <QString>

// Local notifications: a desktop notification through the freedesktop notification service
// when a session bus answers, otherwise an in-app banner, announced as "KTInAppBanner" with
// the text under "text" for the screens to show.
namespace KTLocalNotification {
void present(const QString &alertBody);

// Whether the application runs in the background; kept by the application delegate.
void setApplicationInBackground(bool inBackground);
bool applicationInBackground();
}
