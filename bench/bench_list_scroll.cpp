// Scrolling a list of 1,000 cells with stills: the table bridge (KTTableView, KTTableViewCell
// delegates filled by a data source in C++) against a bare QML ListView of the same delegates
// over a plain list model, alternating sides in one run so both see the same machine. Each pass
// moves the list from top to bottom by a fixed step per frame and times the interval between
// frames; it prints the median and 95th percentile of each side and their ratios.
// Run it where frames are real:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/bench_list_scroll [rounds] [step]
#include "percentile.h"
#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QAbstractListModel>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(SavorlaneKitPlugin)

namespace {
constexpr int kCells = 1000;

// The same cell on both sides: a still and a title. The bridge's cell is filled from C++, the
// bare one binds its model's roles.
const char *const kBridgeScene = R"(
import QtQuick
import Savorlane.Kit
Item {
    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        reuseItems: true
        model: table.model
        delegate: KTTableViewCell {
            id: cell
            property string title
            property url still
            width: ListView.view.width
            height: 100
            Image { x: 8; y: 5; width: 160; height: 90; source: cell.still; asynchronous: true; cache: false; sourceSize.width: 160; sourceSize.height: 90 }
            Text { x: 180; anchors.verticalCenter: parent.verticalCenter; text: cell.title; font.pixelSize: 15 }
        }
    }
    KTTableView { id: table; objectName: "table"; view: list }
}
)";

const char *const kBareScene = R"(
import QtQuick
Item {
    ListView {
        objectName: "list"
        anchors.fill: parent
        reuseItems: true
        model: stills
        delegate: Item {
            id: cell
            required property string title
            required property url still
            width: ListView.view.width
            height: 100
            Image { x: 8; y: 5; width: 160; height: 90; source: cell.still; asynchronous: true; cache: false; sourceSize.width: 160; sourceSize.height: 90 }
            Text { x: 180; anchors.verticalCenter: parent.verticalCenter; text: cell.title; font.pixelSize: 15 }
        }
    }
}
)";

struct Still {
    QString title;
    QUrl file;
};

// The bare side's model: the stills as two roles.
class StillModel : public QAbstractListModel
{
public:
    explicit StillModel(const std::vector<Still> &stills)
        : stills(stills)
    {
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(stills.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const Still &still = stills.at(size_t(index.row()));
        return role == Qt::UserRole ? QVariant(still.title) : QVariant(still.file);
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "title"}, {Qt::UserRole + 1, "still"}}; }

private:
    const std::vector<Still> &stills;
};

// The bridge side's data source.
class StillRows : public KTTableViewDataSource
{
public:
    explicit StillRows(const std::vector<Still> &stills)
        : stills(stills)
    {
    }
    int numberOfRowsInSection(KTTableView *, int) override { return int(stills.size()); }
    void cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath) override
    {
        const Still &still = stills.at(size_t(indexPath.row));
        cell->setProperty("title", still.title);
        cell->setProperty("still", still.file);
    }

private:
    const std::vector<Still> &stills;
};

std::vector<Still> makeStills(const QDir &folder)
{
    std::vector<Still> stills;
    for (int i = 0; i < kCells; ++i) {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 37 % 360, 120, 200));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        const QString path = folder.filePath(QStringLiteral("still-%1.png").arg(i, 4, 10, QLatin1Char('0')));
        image.save(path);
        stills.push_back({QStringLiteral("Class %1").arg(i), QUrl::fromLocalFile(path)});
    }
    return stills;
}

struct Pass {
    std::vector<double> intervalsMs;
};

// One pass from top to bottom, `step` points a frame; the intervals between swapped frames.
Pass scroll(const QByteArray &scene, const std::vector<Still> &stills, int step)
{
    Pass pass;
    QQuickView view;
    StillModel model(stills);
    StillRows rows(stills);
    view.rootContext()->setContextProperty(QStringLiteral("stills"), &model);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(320, 568);
    QQmlComponent component(view.engine());
    component.setData(scene, QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create(view.rootContext()));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return pass;
    }
    view.setContent(QUrl(), &component, root);
    if (auto *table = root->findChild<KTTableView *>(QStringLiteral("table")))
        table->setDataSource(&rows);
    auto *list = root->findChild<QQuickItem *>(QStringLiteral("list"));
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !list)
        return pass;
    QTest::qWait(200);

    QElapsedTimer clock;
    qint64 lastFrame = -1;
    bool done = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastFrame >= 0)
            pass.intervalsMs.push_back((now - lastFrame) / 1e6);
        lastFrame = now;
        const qreal end = list->property("contentHeight").toReal() - list->height() + list->property("originY").toReal();
        const qreal next = list->property("contentY").toReal() + step;
        if (next > end) {
            done = true;
            return;
        }
        list->setProperty("contentY", next);
    });
    clock.start();
    list->setProperty("contentY", list->property("contentY").toReal() + step);
    if (!QTest::qWaitFor([&] { return done; }, 600000))
        std::fprintf(stderr, "a pass did not reach the end of the list\n");
    return pass;
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int step = argc > 2 ? std::max(1, atoi(argv[2])) : 40;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("note: platform %s; run under xvfb-run with QT_QPA_PLATFORM=xcb for real frames\n",
                    qPrintable(QGuiApplication::platformName()));
    QTemporaryDir folder;
    const std::vector<Still> stills = makeStills(QDir(folder.path()));
    std::printf("%d cells with %dx%d PNG stills, %d points a frame, %d rounds, renderer %s\n", kCells, 320, 180, step,
                rounds, qPrintable(QGuiApplication::platformName()));

    std::vector<double> bridge;
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side goes first, so neither always finds the machine warmer.
        for (int side = 0; side < 2; ++side) {
            const bool bridgeSide = (side == 0) == (round % 2 == 0);
            const Pass pass = scroll(bridgeSide ? kBridgeScene : kBareScene, stills, step);
            auto &into = bridgeSide ? bridge : bare;
            into.insert(into.end(), pass.intervalsMs.begin(), pass.intervalsMs.end());
            std::printf("round %d %-6s frames %zu median %.2f ms p95 %.2f ms\n", round + 1, bridgeSide ? "bridge" : "bare",
                        pass.intervalsMs.size(), percentile(pass.intervalsMs, 0.5), percentile(pass.intervalsMs, 0.95));
            std::fflush(stdout);
        }
    }
    const double bridgeMedian = percentile(bridge, 0.5);
    const double bareMedian = percentile(bare, 0.5);
    const double bridgeP95 = percentile(bridge, 0.95);
    const double bareP95 = percentile(bare, 0.95);
    std::printf("bare ListView: median %.2f ms, p95 %.2f ms (%zu frames)\n", bareMedian, bareP95, bare.size());
    std::printf("table bridge:  median %.2f ms, p95 %.2f ms (%zu frames)\n", bridgeMedian, bridgeP95, bridge.size());
    std::printf("ratio: median %.2f, p95 %.2f (goal: at most 1.2)\n", bareMedian > 0 ? bridgeMedian / bareMedian : 0,
                bareP95 > 0 ? bridgeP95 / bareP95 : 0);
    return bridge.empty() || bare.empty() ? 1 : 0;
}
