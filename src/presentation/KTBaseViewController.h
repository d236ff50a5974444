#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class KTMainNavController;

// The base of every screen controller: the root item of its scene, told when it appears.
class KTBaseViewController : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KTBaseViewController(QQuickItem *parent = nullptr);

    // The navigation stack holding this screen, or null before it is pushed.
    KTMainNavController *navigationController() const;

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
};
