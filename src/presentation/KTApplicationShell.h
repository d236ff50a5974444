#pragma once

#include "platform/KTIdiom.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QUrl>

#include <memory>

class QQuickWindow;
class KTAlertView;
class KTAppDelegate;
class KTMainNavController;

// The application around its delegate: loads the window, hands the delegate the navigation
// stack, and turns the platform's application-state changes into the delegate's callbacks.
class KTApplicationShell : public QObject
{
    Q_OBJECT

public:
    explicit KTApplicationShell(QObject *parent = nullptr);
    ~KTApplicationShell() override;

    // The process entry: options, the application object, the window, the event loop.
    static int run(int argc, char **argv);

    // Loads the window at the idiom's size and launches the delegate; false when the window
    // could not be built.
    bool launch(KTIdiom idiom);

    QQuickWindow *window() const { return mainWindow; }
    KTMainNavController *rootViewController() const { return navigation; }
    KTAppDelegate *delegate() const { return appDelegate.get(); }
    // A URL from the command line or from a later launch: the delegate opens it, and the
    // window comes to the front.
    void openURL(const QUrl &url);

signals:
    void firstFrameSwapped();

private:
    void applicationStateChanged(Qt::ApplicationState state);
    void tellOfRefusedDownloads();
    void showInAppBanners();

    QQmlApplicationEngine engine;
    QQuickWindow *mainWindow = nullptr;
    KTMainNavController *navigation = nullptr;
    std::unique_ptr<KTAppDelegate> appDelegate;
    Qt::ApplicationState lastState = Qt::ApplicationInactive;
    bool becameActiveOnce = false;
    QPointer<KTAlertView> refusalAlert;
};
