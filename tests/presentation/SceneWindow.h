#pragma once

#include "SceneCapture.h"

#include <QImage>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QSize>
#include <QString>

class QQuickItem;
class QQuickWindow;
class KTBaseViewController;
class KTMainNavController;

// The application window without its delegate, at a device's size: the root navigation
// stack with its first screen, for screens under test.
class SceneWindow
{
public:
    static constexpr QSize kPhone{320, 568};
    static constexpr QSize kTablet{1024, 768};

    explicit SceneWindow(QSize size = kPhone);

    QQuickWindow *window() const { return quickWindow; }
    KTMainNavController *navigation() const { return nav; }
    // Builds the screen from its scene and pushes it without animation; null when it fails.
    KTBaseViewController *push(const QString &identifier);
    // A press at the centre of the visible item named `objectName` among the items under
    // `root` (the whole window, popups included, when null); false when there is none.
    bool click(QQuickItem *root, const QString &objectName);
    // Renders the window and saves it as <name>.png in the test output folder.
    QImage saveShot(const QString &name);

private:
    QQmlApplicationEngine engine;
    QQuickWindow *quickWindow = nullptr;
    KTMainNavController *nav = nullptr;
};

// The first visible item named `objectName` among the items under `root`, depth first.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);
