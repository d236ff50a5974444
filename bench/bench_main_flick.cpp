// Flicking through the featured cards of the main screen: 1,000 synced recipes, every still and
// preview downloaded, the selected card looping its preview, against a bare horizontal ListView
// of 1,000 delegates of the same size (the same stills, a name) with one looping MediaPlayer
// moved to the centred delegate. Each pass moves the list from its start to its end by a fixed
// step a frame and times the interval between swapped frames; the sides alternate in one run,
// which goes first turning by round. Prints the median and 95th percentile of each side and
// their ratios. Run it where frames and video are real:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/bench_main_flick [rounds] [step] [recipes]
// (default 1 round, 100 points a frame, 1,000 recipes).
#include "synced_catalogue.h"

#include "SceneWindow.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTFeaturedRecipeViewCell.h"
#include "screens/KTMainViewController.h"
#include "server/KTServerDataManager.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

namespace {
using Recipes = KTMainViewController::Recipes;

// Cards of the phone's featured size; the centred one shows the player's frames.
const char *const kBareScene = R"(
import QtQuick
import QtMultimedia
Item {
    ListView {
        id: list
        objectName: "list"
        property int centred: Math.floor((contentX - originX + width / 2) / 249)
        y: 120
        width: parent.width
        height: 200
        orientation: ListView.Horizontal
        reuseItems: true
        model: cards
        header: Item { width: (list.width - 249) / 2; height: 1 }
        footer: Item { width: (list.width - 249) / 2; height: 1 }
        delegate: Item {
            required property string name
            required property url still
            required property url loop
            property alias output: video
            width: 249
            height: ListView.view.height
            Image { id: picture; x: 4; width: 241; height: 136; anchors.verticalCenter: parent.verticalCenter; source: still; asynchronous: true; sourceSize.width: 241; sourceSize.height: 136 }
            VideoOutput { id: video; anchors.fill: picture }
            Text { anchors.top: picture.bottom; x: 4; text: name; font.pixelSize: 15 }
        }
        onCentredChanged: {
            const item = itemAtIndex(centred)
            if (!item)
                return
            player.videoOutput = item.output
            player.source = item.loop
            player.play()
        }
        MediaPlayer { id: player; loops: MediaPlayer.Infinite }
    }
}
)";

// The bare side's model: name, still file and preview file of each recipe.
class CardModel : public QAbstractListModel
{
public:
    explicit CardModel(const Recipes &recipes)
        : recipes(recipes)
    {
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(recipes.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto &recipe = recipes.at(index.row());
        switch (role) {
        case Qt::UserRole:
            return recipe->name().value_or(QString());
        case Qt::UserRole + 1:
            return QUrl::fromLocalFile(recipe->imageFile().value_or(QString()));
        default:
            return recipe->loopUrl();
        }
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::UserRole, "name"}, {Qt::UserRole + 1, "still"}, {Qt::UserRole + 2, "loop"}};
    }

private:
    const Recipes &recipes;
};

// Steps `list` from its start to its end, `step` points a frame; the intervals between frames.
std::vector<double> flick(QQuickWindow *window, QQuickItem *list, int step)
{
    std::vector<double> intervals;
    QElapsedTimer clock;
    qint64 lastFrame = -1;
    bool done = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastFrame >= 0)
            intervals.push_back((now - lastFrame) / 1e6);
        lastFrame = now;
        const qreal end = list->property("contentWidth").toReal() - list->width() + list->property("originX").toReal();
        const qreal next = list->property("contentX").toReal() + step;
        if (done || next > end) {
            done = true;
            return;
        }
        list->setProperty("contentX", next);
    });
    clock.start();
    list->setProperty("contentX", list->property("contentX").toReal() + step);
    if (!QTest::qWaitFor([&] { return done; }, 900000))
        std::fprintf(stderr, "a pass did not reach the end of the list\n");
    QObject::disconnect(connection);
    return intervals;
}

std::vector<double> mainScreenPass(const Recipes &recipes, int step)
{
    SceneWindow window(SceneWindow::kPhone);
    auto *main = qobject_cast<KTMainViewController *>(
        KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTMainViewController")));
    if (!main)
        return {};
    window.navigation()->pushViewController(main, false);
    main->setFeatured(recipes);
    QTest::qWait(500);
    auto *list = main->featuredScroller() ? main->featuredScroller()->view() : nullptr;
    if (!list || !main->selectedCell() || !main->selectedCell()->isActive()) {
        std::fprintf(stderr, "bench_main_flick: the main screen shows no selected card\n");
        return {};
    }
    return flick(window.window(), list, step);
}

std::vector<double> barePass(const Recipes &recipes, int step)
{
    QQuickView view;
    CardModel model(recipes);
    view.rootContext()->setContextProperty(QStringLiteral("cards"), &model);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(320, 568);
    QQmlComponent component(view.engine());
    component.setData(kBareScene, QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create(view.rootContext()));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    view.setContent(QUrl(), &component, root);
    auto *list = root->findChild<QQuickItem *>(QStringLiteral("list"));
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !list)
        return {};
    QMetaObject::invokeMethod(list, "centredChanged");
    QTest::qWait(500);
    return flick(&view, list, step);
}

// Every recipe's still and preview on the device, as after browsing the whole menu once.
bool downloadAll(const Recipes &recipes)
{
    QStringList uuids;
    for (const auto &recipe : recipes)
        uuids.append(recipe->uuid().value_or(QString()));
    KTDataManager::downloadAssetsOf(uuids);
    return QTest::qWaitFor(
        [&] {
            return std::all_of(recipes.begin(), recipes.end(),
                               [](const auto &recipe) { return recipe->imageFile() && recipe->loopFile(); });
        },
        900000);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    const int step = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    const int count = argc > 3 ? std::max(1, atoi(argv[3])) : 1000;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("note: platform %s; run under xvfb-run with QT_QPA_PLATFORM=xcb for real frames\n",
                    qPrintable(QGuiApplication::platformName()));

    SyncedCatalogue catalogue(count);
    if (!catalogue.isReady()) {
        std::fprintf(stderr, "bench_main_flick: no synced catalogue: %s\n", qPrintable(catalogue.errorString()));
        return 1;
    }
    qputenv("SAVORLANE_HOME", QFile::encodeName(catalogue.home()));
    KTDataManager::initialize();
    KTServerDataManager::initialize();
    KTDeviceIdiom::set(KTIdiom::Phone);
    const Recipes recipes = KTRecipe::all();
    if (!downloadAll(recipes)) {
        std::fprintf(stderr, "bench_main_flick: the stills and previews did not all download\n");
        return 1;
    }
    std::printf("%lld synced recipes with stills and previews, %d points a frame, %d rounds, platform %s\n",
                static_cast<long long>(recipes.size()), step, rounds, qPrintable(QGuiApplication::platformName()));

    std::vector<double> mainSide, bareSide;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool isMain = (side == 0) == (round % 2 == 0);
            const std::vector<double> pass = isMain ? mainScreenPass(recipes, step) : barePass(recipes, step);
            if (pass.empty())
                return 1;
            auto &into = isMain ? mainSide : bareSide;
            into.insert(into.end(), pass.begin(), pass.end());
            std::printf("round %d %-11s frames %zu median %.2f ms p95 %.2f ms\n", round + 1, isMain ? "main screen" : "bare",
                        pass.size(), percentile(pass, 0.5), percentile(pass, 0.95));
            std::fflush(stdout);
        }
    }
    const double mainMedian = percentile(mainSide, 0.5), bareMedian = percentile(bareSide, 0.5);
    const double mainP95 = percentile(mainSide, 0.95), bareP95 = percentile(bareSide, 0.95);
    std::printf("bare ListView + MediaPlayer: median %.2f ms, p95 %.2f ms (%zu frames)\n", bareMedian, bareP95, bareSide.size());
    std::printf("main screen featured list:   median %.2f ms, p95 %.2f ms (%zu frames)\n", mainMedian, mainP95, mainSide.size());
    std::printf("ratio: median %.2f, p95 %.2f (goal: at most 1.3)\n", mainMedian / bareMedian, mainP95 / bareP95);
    return 0;
}
