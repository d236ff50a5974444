#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class KTMainNavController;
class QQuickWindow;

// A walk through every screen the app knows, saving a picture of each as
// <idiom>-<screen>.png in one folder. Screens join with one line each (KTTourStops in the
// screens); the stops run in the order they were added.
class KTTour : public QObject
{
    Q_OBJECT

public:
    struct Stop {
        QString screen;
        // Brings the screen up over what the tour shows; false when it cannot.
        std::function<bool(KTMainNavController &)> show;
        // True once the screen is worth a picture (a page loaded); none means at once.
        std::function<bool(KTMainNavController &)> ready;
    };

    static void addStop(Stop stop);
    static QList<Stop> stops();

    KTTour(QQuickWindow &window, KTMainNavController &navigation, const QString &folder, const QString &idiomName);

    // Visits every stop and saves its picture; the names of the pictures it could not take are
    // reported on the standard error. True when every picture was saved.
    bool run();

private:
    bool visit(const Stop &stop);
    void leave(int depth);

    QQuickWindow &window;
    KTMainNavController &navigation;
    QString folder;
    QString idiomName;
};
