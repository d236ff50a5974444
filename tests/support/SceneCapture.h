#pragma once

#include <QImage>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QUrl>

// Shows one scene offscreen in a window of a device's size, so a test can work with it and keep
// a PNG of what it drew under TestSupport::outputDir().
class SceneCapture
{
public:
    static constexpr QSize phoneSize{320, 568};
    static constexpr QSize tabletSize{1024, 768};

    // Fixes the device idiom by the size (tablet for the tablet size), loads the scene as the
    // window's root item and waits until the window is on screen.
    SceneCapture(const QUrl &scene, QSize size);

    bool isLoaded() const { return root() != nullptr; }
    QString errors() const { return loadErrors; }
    QQuickItem *root() const { return view.rootObject(); }
    QQuickWindow *window() { return &view; }
    QQmlEngine *engine() const { return view.engine(); }

    // Renders the window now and saves it as "<name>-phone.png" or "<name>-tablet.png"; the
    // image, null when it could not be rendered or written.
    QImage save(const QString &name);
    QString pathFor(const QString &name) const;

private:
    QQuickView view;
    QString loadErrors;
};

// Pixels that differ from the top-left one: whether a scene drew more than a background.
int pixelsUnlikeTheCorner(const QImage &image);
