#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QQuickItem;

// A spinner with a line of text over one view, in the window's overlay layer; it takes the
// view's presses while it shows. It belongs to the view and goes with it.
class KTActivityOverlay : public QObject
{
    Q_OBJECT

public:
    enum class Background { Clear, Dimmed };
    static constexpr int kFadeOutMs = 250;

    // Null when the view is not in a scene or the overlay scene does not load.
    static KTActivityOverlay *show(QQuickItem *view, const QString &text, Background background);
    // The newest overlay still over `view`, for whoever needs to find it (tests included).
    static KTActivityOverlay *overlayOver(const QQuickItem *view);

    QString text() const { return label; }
    Background background() const { return shade; }
    // True until the overlay has gone from the screen.
    bool isShowing() const;
    // Fades out when animated, else goes at once; the object is deleted once it is gone.
    void remove(bool animated);

private:
    KTActivityOverlay(QQuickItem *view, QString text, Background background);

    QString label;
    Background shade;
    QPointer<QObject> popup;
    bool removing = false;
};
