/*
 * Loads the application window from its scene, finds the navigation stack inside it, and lets
 * tests push screens, click items by name and keep pictures. A failed load leaves the window and
 * the stack null: push() then returns null, while saveShot(), and click() without a root, need a
 * loaded window.
 */
#include "SceneWindow.h"

#include "presentation/KTBaseViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "platform/KTLocalized.h"

#include "TestSupport.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

SceneWindow::SceneWindow(QSize size)
{
    // Installed ahead of the load, so that texts are available while the scene is being built.
    KTLocalized::installCatalogue();
    // Initial properties reach the root object only if they are set before load().
    engine.setInitialProperties({{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
    engine.load(QUrl(KTStoryboard::kitSceneUrl(QStringLiteral("KTAppWindow"))));
    quickWindow = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    nav = quickWindow ? quickWindow->findChild<KTMainNavController *>(QStringLiteral("rootViewController")) : nullptr;
    if (quickWindow && !QTest::qWaitForWindowExposed(quickWindow))
        qWarning("the scene window was not exposed");
}

KTBaseViewController *SceneWindow::push(const QString &identifier)
{
    if (!nav || !nav->pushScreen(identifier, false))
        return nullptr;
    // The push is not animated, and the new screen is read back as the top of the stack.
    return nav->topViewController();
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    // `root` itself is not tested. A hidden match does not end the search, so a visible item of
    // the same name further on is still found.
    for (auto *child : root->childItems()) {
        if (child->objectName() == objectName && child->isVisible())
            return child;
        if (auto *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

bool SceneWindow::click(QQuickItem *root, const QString &objectName)
{
    auto *item = findItem(root ? root : quickWindow->contentItem(), objectName);
    if (!item)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(quickWindow, Qt::LeftButton, {}, centre.toPoint());
    // Says that the click was sent, not that the item reacted to it.
    return true;
}

QImage SceneWindow::saveShot(const QString &name)
{
    const QImage shot = quickWindow->grabWindow();
    shot.save(QDir(TestSupport::outputDir()).filePath(name + QStringLiteral(".png")));
    return shot;
}
