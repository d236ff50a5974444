// A minimal Qt Quick window: one coloured rectangle and a text, shown at the phone size.
// It prints when its first frame is on screen and quits, exactly as the app does with
// --first-frame-exit.
//   floor_window [--grid N] [--rss-after-ms MS]
// --grid shows a GridView of N names instead of the text (the floor for a screen of a large
// catalogue); --rss-after-ms stays that long after the first frame, then prints its resident
// memory ("rss-kb") and quits.
#include "resident_memory.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {
const char *const kText = "import QtQuick\nRectangle { color: \"#3181da\"; width: 320; height: 568;"
                          " Text { anchors.centerIn: parent; text: \"Savorlane\"; color: \"white\" } }";

// Cells of the size of the main screen's phone grid, one name each, scrolling sideways.
const char *const kGrid = "import QtQuick\nRectangle { color: \"#3181da\"; width: 320; height: 568;"
                          " GridView { anchors.fill: parent; anchors.topMargin: 64; flow: GridView.FlowTopToBottom;"
                          " cellWidth: 150; cellHeight: 160; model: names;"
                          " delegate: Text { width: 140; height: 150; wrapMode: Text.Wrap; text: modelData; color: \"white\" } } }";
}

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption gridOption(QStringLiteral("grid"), QStringLiteral("Names in a grid."), QStringLiteral("count"));
    const QCommandLineOption rssOption(QStringLiteral("rss-after-ms"), QStringLiteral("Print the resident memory."),
                                       QStringLiteral("ms"));
    options.addOptions({gridOption, rssOption});
    options.process(app);

    QQmlEngine engine;
    QStringList names;
    for (int n = 1, count = options.value(gridOption).toInt(); n <= count; ++n)
        names.append(QStringLiteral("Recipe No. %1").arg(n));
    engine.rootContext()->setContextProperty(QStringLiteral("names"), names);
    QQmlComponent component(&engine);
    component.setData(options.isSet(gridOption) ? kGrid : kText, QUrl());
    QQuickWindow window;
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    root->setParentItem(window.contentItem());
    window.resize(320, 568);
    const int rssAfterMs = options.isSet(rssOption) ? options.value(rssOption).toInt() : -1;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        std::printf("first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
        if (rssAfterMs < 0) {
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(rssAfterMs, &app, [] {
            std::printf("rss-kb %ld\n", residentKilobytes());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }, Qt::SingleShotConnection);
    window.show();
    return app.exec();
}
