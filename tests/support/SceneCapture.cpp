/*
 * Loads a QML scene into a QQuickView and grabs the window as an image. Load problems are
 * collected as text instead of failing, so a test checks isLoaded() and errors() before using the
 * scene.
 */
#include "SceneCapture.h"

#include "TestSupport.h"
#include "platform/KTIdiom.h"
#include "platform/KTLocalized.h"

#include <QDir>
#include <QQmlError>
#include <QTest>

SceneCapture::SceneCapture(const QUrl &scene, QSize size)
{
    // A picture of a scene shows its English texts, not the catalogue's keys.
    KTLocalized::installCatalogue();
    // Set before setSource(), so that the scene is already created under the right idiom.
    KTDeviceIdiom::set(size == tabletSize ? KTIdiom::Tablet : KTIdiom::Phone);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setColor(Qt::white);
    view.setSource(scene);
    for (const QQmlError &error : view.errors())
        loadErrors += error.toString() + QLatin1Char('\n');
    if (!root())
        return;
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        loadErrors += QStringLiteral("the window was never exposed\n");
}

QString SceneCapture::pathFor(const QString &name) const
{
    // Any size other than the tablet's counts as a phone: "home" at 1024x768 becomes
    // home-tablet.png.
    const QString device = view.size() == tabletSize ? QStringLiteral("tablet") : QStringLiteral("phone");
    return QDir(TestSupport::outputDir()).filePath(name + QLatin1Char('-') + device + QStringLiteral(".png"));
}

QImage SceneCapture::save(const QString &name)
{
    const QImage image = view.grabWindow();
    if (image.isNull() || !image.save(pathFor(name)))
        return {};
    return image;
}

// Needs an image of at least one pixel. Colours are compared exactly, so a single-colour picture
// gives 0.
int pixelsUnlikeTheCorner(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    }
    return count;
}
