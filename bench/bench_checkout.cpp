// The checkout press of a signed-in person against pushing an empty screen, side by side in one
// run, at the phone's size: from the order screen's checkout action (which records the start of
// the order and pushes the checkout, whose steps stack builds the shipping form) to the first
// frame swapped once the shipping form is on screen; beside it, from pushing a bare screen of the
// kit onto the same stack the same way to the first frame swapped once it is on screen. After
// each sample the stack goes back to the order screen; which side goes first turns by round.
// Prints the medians, 95th percentiles and their ratio. Run it where frames are real:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/bench_checkout [samples]
// (default 21 a side).
#include "percentile.h"
#include "spin_until.h"

#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "SceneWindow.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "presentation/KTMainNavController.h"
#include "screens/KTCheckoutShippingViewController.h"
#include "screens/KTCheckoutViewController.h"
#include "screens/KTRecipeOrderViewController.h"
#include "server/KTServerDataManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

namespace {
// The times on `clock` of the frames the window swaps; the render thread may swap them, so a
// time is taken where the signal is sent.
class SwapTimes
{
public:
    SwapTimes(QQuickWindow *window, const QElapsedTimer &clock)
    {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &context,
            [this, &clock] {
                const std::lock_guard lock(mutex);
                times.push_back(clock.nsecsElapsed());
            },
            Qt::DirectConnection);
    }
    qint64 firstSince(qint64 since) const
    {
        const std::lock_guard lock(mutex);
        for (qint64 at : times) {
            if (at >= since)
                return at;
        }
        return -1;
    }

private:
    mutable std::mutex mutex;
    std::vector<qint64> times;
    QObject context;
};

// A screen shown in the window: built, in the scene and visible.
bool onScreen(QQuickItem *screen)
{
    return screen && screen->window() && screen->isVisible() && screen->width() > 0;
}

struct Stage {
    SceneWindow window{SceneWindow::kPhone};
    QPointer<KTRecipeOrderViewController> order;
    QElapsedTimer clock;
    SwapTimes swaps{window.window(), clock};

    // Milliseconds from `act` to the first frame swapped once `shown` answers a screen on screen;
    // -1 when it does not come within 10 s.
    double time(const std::function<void()> &act, const std::function<QQuickItem *()> &shown)
    {
        const qint64 start = clock.nsecsElapsed();
        act();
        if (!spinUntil([&] { return onScreen(shown()); }, 10000))
            return -1;
        const qint64 ready = clock.nsecsElapsed();
        qint64 frame = -1;
        if (!spinUntil([&] { return (frame = swaps.firstSince(ready)) >= 0; }, 10000))
            return -1;
        return (frame - start) / 1e6;
    }
    // Back to the order screen, settled and drawn.
    void back()
    {
        window.navigation()->popToViewController(order, false);
        spinUntil([] { return false; }, 50);
        window.window()->grabWindow();
    }
};

KTCheckoutShippingViewController *shippingForm(KTMainNavController *stack)
{
    auto *checkout = qobject_cast<KTCheckoutViewController *>(stack->topViewController());
    KTMainNavController *steps = checkout ? checkout->stepsNavigation() : nullptr;
    return steps ? qobject_cast<KTCheckoutShippingViewController *>(steps->topViewController()) : nullptr;
}
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int samples = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 21;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("note: platform %s; run under xvfb-run with QT_QPA_PLATFORM=xcb for real frames\n",
                    qPrintable(QGuiApplication::platformName()));

    QTemporaryDir home;
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    DevServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "bench_checkout: no development service: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    KTDataManager::initialize();
    KTServerDataManager::initialize();
    KTDeviceIdiom::set(KTIdiom::Phone);
    if (!importSampleCatalogue() || KTRecipe::all().isEmpty()) {
        std::fprintf(stderr, "bench_checkout: the sample catalogue did not sync\n");
        return 1;
    }
    bool signedIn = false;
    KTServerDataManager::login(QStringLiteral("fb-test-bench"), [&](const auto &error) { signedIn = !error; });
    if (!spinUntil([&] { return signedIn; }, 10000)) {
        std::fprintf(stderr, "bench_checkout: the test account did not sign in\n");
        return 1;
    }

    Stage stage;
    stage.clock.start();
    KTMainNavController *stack = stage.window.navigation();
    stage.order = qobject_cast<KTRecipeOrderViewController *>(stage.window.push(QStringLiteral("KTRecipeOrderViewController")));
    if (!stage.order) {
        std::fprintf(stderr, "bench_checkout: the order screen did not load\n");
        return 1;
    }
    stage.order->setRecipe(KTRecipe::all().first());
    stage.window.window()->grabWindow();
    QQmlComponent emptyScene(qmlEngine(stack));
    emptyScene.setData("import Savorlane.Kit\nKTBaseViewController {}\n", QUrl());

    const auto pressCheckout = [&] { stage.order->_onCheckoutPress(); };
    const auto shipping = [&]() -> QQuickItem * { return shippingForm(stack); };
    QPointer<KTBaseViewController> empty;
    const auto pushEmpty = [&] {
        empty = qobject_cast<KTBaseViewController *>(emptyScene.create());
        if (empty)
            stack->pushViewController(empty, true);
    };
    const auto emptyShown = [&]() -> QQuickItem * { return empty; };

    // One untimed round of each, then the sides alternate.
    stage.time(pressCheckout, shipping);
    stage.back();
    stage.time(pushEmpty, emptyShown);
    stage.back();
    std::vector<double> checkout, bare;
    for (int i = 0; i < samples; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool checkoutSide = (side == 0) == (i % 2 == 0);
            const double ms = checkoutSide ? stage.time(pressCheckout, shipping) : stage.time(pushEmpty, emptyShown);
            if (ms < 0) {
                std::fprintf(stderr, "bench_checkout: %s never reached the screen\n", checkoutSide ? "the checkout" : "the empty screen");
                return 1;
            }
            (checkoutSide ? checkout : bare).push_back(ms);
            stage.back();
        }
    }

    const double checkoutMedian = percentile(checkout, 0.5), bareMedian = percentile(bare, 0.5);
    std::printf("checkout press to the shipping form's first frame: median %.1f ms, p95 %.1f ms (%d samples)\n",
                checkoutMedian, percentile(checkout, 0.95), samples);
    std::printf("empty screen pushed to its first frame:            median %.1f ms, p95 %.1f ms\n", bareMedian,
                percentile(bare, 0.95));
    std::printf("ratio (median): %.2f\n", bareMedian > 0 ? checkoutMedian / bareMedian : 0.0);
    return 0;
}
