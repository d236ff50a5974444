// Flicking through the featured cards of the main screen: 1,000 synced recipes, every still and
// preview downloaded, the selected card looping its preview, against a bare horizontal ListView
// of 1,000 delegates of the same size (the same stills, a name) with one looping MediaPlayer
// over the centred card. Each pass moves the list from its start to its end by a fixed
// step a frame and times the interval between swapped frames; the sides alternate in one run,
// which goes first turning by round. Prints the median and 95th percentile of each side and
// their ratios. Run it where frames and video are real:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/bench_main_flick [rounds] [step] [span] [recipes]
// (default 1 round, 100 points a frame, over all 1,000 recipes; a small step over a short span
// is a slow flick). With --playing, the list moves by a point a frame at each of the first
// `span` cards (default 20) once its preview plays, so frames are timed with a preview looping.
#include "percentile.h"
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
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

namespace {
using Recipes = KTMainViewController::Recipes;
constexpr int kCardWidth = 249;  // a featured card at the phone's size

// Cards of the phone's featured size, and one player looping a preview over the centred card's
// picture the whole time. Moving one QML MediaPlayer to each newly centred card (a new source
// each time) stalled the GUI thread for up to 1.3 s a switch, so the floor keeps one source.
const char *const kBareScene = R"(
import QtQuick
import QtMultimedia
Item {
    ListView {
        id: list
        objectName: "list"
        y: 120
        width: parent.width
        height: 200
        orientation: ListView.Horizontal
        reuseItems: true
        model: cards
        header: Item { width: (list.width - cardWidth) / 2; height: 1 }
        footer: Item { width: (list.width - cardWidth) / 2; height: 1 }
        delegate: Item {
            required property string name
            required property url still
            width: cardWidth
            height: ListView.view.height
            Image { id: picture; x: 4; width: 241; height: 136; anchors.verticalCenter: parent.verticalCenter; source: still; asynchronous: true; sourceSize.width: 241; sourceSize.height: 136 }
            Text { anchors.top: picture.bottom; x: 4; text: name; font.pixelSize: 15 }
        }
    }
    VideoOutput { id: video; x: (parent.width - 241) / 2; y: list.y + (list.height - 136) / 2; width: 241; height: 136 }
    MediaPlayer { id: player; objectName: "player"; source: preview; loops: MediaPlayer.Infinite; videoOutput: video; Component.onCompleted: play() }
}
)";

// The bare side's model: name and still file of each recipe.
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
        if (role == Qt::UserRole)
            return recipe->name().value_or(QString());
        return QUrl::fromLocalFile(recipe->imageFile().value_or(QString()));
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "name"}, {Qt::UserRole + 1, "still"}}; }

private:
    const Recipes &recipes;
};

struct Pass {
    std::vector<double> intervalsMs;
    int playingFrames = 0;        // frames drawn while a preview was playing
    int cardsWithoutPreview = 0;  // cards whose preview did not start within 3 s
};

// Steps `list` from its start over `span` cards (or to its end), `step` points a frame; the
// intervals between frames.
Pass flick(QQuickWindow *window, QQuickItem *list, int step, int span, const std::function<bool()> &playing)
{
    Pass pass;
    std::vector<double> &intervals = pass.intervalsMs;
    QElapsedTimer clock;
    qint64 lastFrame = -1;
    bool done = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastFrame >= 0) {
            intervals.push_back((now - lastFrame) / 1e6);
            pass.playingFrames += playing() ? 1 : 0;
        }
        lastFrame = now;
        const qreal originX = list->property("originX").toReal();
        const qreal end = std::min(list->property("contentWidth").toReal() - list->width() + originX, originX + span * kCardWidth);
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
    return pass;
}

// Centres each of the first `span` cards in turn and waits, untimed, until a preview plays; then
// moves the list a point a frame, back and forth, for kPlayingFrames frames and times them. The
// card stays the selected one, so this is the list moving while a preview loops.
constexpr int kPlayingFrames = 30;
Pass wiggle(QQuickWindow *window, QQuickItem *list, int span, const std::function<bool()> &playing)
{
    Pass pass;
    const qreal originX = list->property("originX").toReal();
    for (int card = 0; card < span; ++card) {
        list->setProperty("contentX", originX + card * kCardWidth);
        pass.cardsWithoutPreview += QTest::qWaitFor(playing, 3000) ? 0 : 1;
        QElapsedTimer clock;
        qint64 lastFrame = -1;
        int frames = 0;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastFrame >= 0) {
                pass.intervalsMs.push_back((now - lastFrame) / 1e6);
                pass.playingFrames += playing() ? 1 : 0;
            }
            lastFrame = now;
            if (++frames <= kPlayingFrames)
                list->setProperty("contentX", list->property("contentX").toReal() + (frames % 2 ? 1 : -1));
        });
        clock.start();
        list->setProperty("contentX", list->property("contentX").toReal() + 1);
        const bool moved = QTest::qWaitFor([&] { return frames > kPlayingFrames; }, 60000);
        QObject::disconnect(connection);
        if (!moved)
            std::fprintf(stderr, "the list stopped drawing at card %d\n", card);
    }
    return pass;
}

// How a pass moves the list: a flick of `step` points a frame over `span` cards, or, with
// `playing`, a wiggle at each of `span` cards once its preview plays.
struct Motion {
    int step;
    int span;
    bool playing;
};

Pass move(QQuickWindow *window, QQuickItem *list, const Motion &motion, const std::function<bool()> &playing)
{
    return motion.playing ? wiggle(window, list, motion.span, playing) : flick(window, list, motion.step, motion.span, playing);
}

Pass mainScreenPass(const Recipes &recipes, const Motion &motion)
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
    return move(window.window(), list, motion, [main] {
        const auto *card = main->selectedCell();
        const auto *player = card ? qobject_cast<QMediaPlayer *>(card->videoPlayer()) : nullptr;
        return player && player->playbackState() == QMediaPlayer::PlayingState;
    });
}

Pass barePass(const Recipes &recipes, const Motion &motion)
{
    QQuickView view;
    CardModel model(recipes);
    view.rootContext()->setContextProperty(QStringLiteral("cards"), &model);
    view.rootContext()->setContextProperty(QStringLiteral("cardWidth"), kCardWidth);
    view.rootContext()->setContextProperty(QStringLiteral("preview"), recipes.first()->loopUrl());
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
    QTest::qWait(500);
    auto *player = root->findChild<QObject *>(QStringLiteral("player"));
    return move(&view, list, motion, [player] { return player && player->property("playbackState").toInt() == QMediaPlayer::PlayingState; });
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
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool playingCase = arguments.removeAll(QStringLiteral("--playing")) > 0;
    const int rounds = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 1;
    const int step = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 100;
    const int span = arguments.size() > 3 ? std::max(1, arguments.at(3).toInt()) : (playingCase ? 20 : 1000);
    const int count = arguments.size() > 4 ? std::max(1, arguments.at(4).toInt()) : 1000;
    const Motion motion{step, std::min(span, count), playingCase};
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("note: platform %s; run under xvfb-run with QT_QPA_PLATFORM=xcb for real frames\n",
                    qPrintable(QGuiApplication::platformName()));

    // Not every recipe of the bulk catalogue is a published class; a quarter more gives enough.
    SyncedCatalogue catalogue(count + count / 4);
    if (!catalogue.isReady()) {
        std::fprintf(stderr, "bench_main_flick: no synced catalogue: %s\n", qPrintable(catalogue.errorString()));
        return 1;
    }
    qputenv("SAVORLANE_HOME", QFile::encodeName(catalogue.home()));
    KTDataManager::initialize();
    KTServerDataManager::initialize();
    KTDeviceIdiom::set(KTIdiom::Phone);
    const Recipes recipes = KTRecipe::all().mid(0, count);
    if (recipes.size() < count) {
        std::fprintf(stderr, "bench_main_flick: only %lld recipes in the library\n", static_cast<long long>(recipes.size()));
        return 1;
    }
    if (!downloadAll(recipes)) {
        std::fprintf(stderr, "bench_main_flick: the stills and previews did not all download\n");
        return 1;
    }
    if (playingCase)
        std::printf("%lld synced recipes with stills and previews; at each of %d cards, %d frames of a point each way once "
                    "a preview plays; %d rounds, platform %s\n",
                    static_cast<long long>(recipes.size()), motion.span, kPlayingFrames, rounds,
                    qPrintable(QGuiApplication::platformName()));
    else
        std::printf("%lld synced recipes with stills and previews, %d points a frame over %d cards, %d rounds, platform %s\n",
                    static_cast<long long>(recipes.size()), step, motion.span, rounds, qPrintable(QGuiApplication::platformName()));

    std::vector<double> mainSide, bareSide;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool isMain = (side == 0) == (round % 2 == 0);
            const Pass pass = isMain ? mainScreenPass(recipes, motion) : barePass(recipes, motion);
            if (pass.intervalsMs.empty())
                return 1;
            auto &into = isMain ? mainSide : bareSide;
            into.insert(into.end(), pass.intervalsMs.begin(), pass.intervalsMs.end());
            std::printf("round %d %-11s frames %zu median %.2f ms p95 %.2f ms, a preview playing in %.0f%% of them\n",
                        round + 1, isMain ? "main screen" : "bare", pass.intervalsMs.size(), percentile(pass.intervalsMs, 0.5),
                        percentile(pass.intervalsMs, 0.95), 100.0 * pass.playingFrames / double(pass.intervalsMs.size()));
            if (pass.cardsWithoutPreview > 0)
                std::printf("  %d cards did not start their preview within 3 s\n", pass.cardsWithoutPreview);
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
