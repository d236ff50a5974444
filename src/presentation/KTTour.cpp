/*
 * Walks the registered stops in one window: each is shown, left to settle, waited for, grabbed,
 * saved and taken down again. A failed stop makes the final answer false but does not end the
 * walk. It all happens inside one blocking call, so the waits keep processing events; without
 * that, animations and loads would stand still.
 */
#include "KTTour.h"

#include "KTMainNavController.h"
#include "KTAlertView.h"
#include "KTPopoverController.h"
#include "platform/KTLogging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>
#include <QThread>

#include <cstdio>

namespace {
// A push slides in for 0.3 s and a popover fades in; a picture is taken once both are done.
constexpr int settleMs = 600;
constexpr int readyTimeoutMs = 20000;

// The list is created on first use, so a stop can be added during static initialisation, whatever
// order the source files are initialised in.
QList<KTTour::Stop> &registered()
{
    static QList<KTTour::Stop> all;
    return all;
}

void processEventsFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending, and the sleep keeps the loop from
        // spinning.
        QThread::msleep(10);
    }
}

// The condition is tested before the deadline, so one that already holds succeeds even with no
// time left.
bool waitFor(const std::function<bool()> &ready, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}
}

void KTTour::addStop(Stop stop)
{
    registered().append(std::move(stop));
}

QList<KTTour::Stop> KTTour::stops()
{
    return registered();
}

KTTour::KTTour(QQuickWindow &window, KTMainNavController &navigation, const QString &folder, const QString &idiomName)
    : window(window)
    , navigation(navigation)
    , folder(folder)
    , idiomName(idiomName)
{
}

bool KTTour::run()
{
    bool all = true;
    for (const Stop &stop : stops()) {
        if (!visit(stop)) {
            std::fprintf(stderr, "savorlane: the tour could not take %s-%s\n", qPrintable(idiomName), qPrintable(stop.screen));
            all = false;
        }
    }
    return all;
}

bool KTTour::visit(const Stop &stop)
{
    // Each stop says how long it took, so a slow or stuck tour names the screen at fault.
    QElapsedTimer clock;
    clock.start();
    const QString name = idiomName + QLatin1Char('-') + stop.screen;
    // Taken before show, which may push a screen and still fail; leave then pops back to this
    // depth in either case.
    const int depth = int(navigation.viewControllers().size());
    if (!stop.show(navigation)) {
        qCWarning(lcScreens, "tour: %s could not be shown (%lld ms)", qPrintable(name), clock.elapsed());
        leave(depth);
        return false;
    }
    processEventsFor(settleMs);
    // The timeout starts after the settling time, so a stop can wait about 20.6 seconds in all.
    const bool ready = !stop.ready || waitFor([&] { return stop.ready(navigation); }, readyTimeoutMs);
    const QImage picture = window.grabWindow();
    const bool saved = ready && !picture.isNull() && picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    qCInfo(lcScreens, "tour: %s %s in %lld ms", qPrintable(name), ready ? "taken" : "never ready", clock.elapsed());
    leave(depth);
    return saved;
}

void KTTour::leave(int depth)
{
    // Back to what the tour showed before the stop: alerts answered, popovers closed, pushed
    // screens popped.
    for (KTAlertView *alert : KTAlertView::openAlerts())
        alert->_onButtonPress(0);
    for (KTPopoverController *popover : KTPopoverController::openPopovers())
        popover->dismiss(false);
    // Pops only what lies above the starting depth: from 3 screens to a depth of 1 takes two pops.
    while (navigation.viewControllers().size() > depth)
        navigation.popViewController(false);
    processEventsFor(100);
}
