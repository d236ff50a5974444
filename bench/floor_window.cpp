// A minimal Qt Quick window: one coloured rectangle and a text, shown at the phone size.
// It prints when its first frame is on screen and quits, exactly as the app does with
// --first-frame-exit.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { color: \"#3181da\"; width: 320; height: 568;"
                      " Text { anchors.centerIn: parent; text: \"Savorlane\"; color: \"white\" } }",
                      QUrl());
    QQuickWindow window;
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    root->setParentItem(window.contentItem());
    window.resize(320, 568);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        std::printf("first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
        QCoreApplication::quit();
    }, Qt::SingleShotConnection);
    window.show();
    return app.exec();
}
