#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colours every scene draws with, so that no scene writes a colour of its own. The brand
// colours come from KTGeneralUtilities, which C++ drawing uses too.
class KTTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentPressed READ accentPressed CONSTANT)
    Q_PROPERTY(QColor textOnFill READ textOnFill CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor pressedBackground READ pressedBackground CONSTANT)
    Q_PROPERTY(QColor bar READ bar CONSTANT)
    Q_PROPERTY(QColor bodyText READ bodyText CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor videoBackdrop READ videoBackdrop CONSTANT)
    Q_PROPERTY(QColor dimmed READ dimmed CONSTANT)
    Q_PROPERTY(QColor overlayPanel READ overlayPanel CONSTANT)

public:
    using QObject::QObject;

    static QColor accent();
    static QColor accentPressed();
    // Text drawn on a filled colour: the accent, the video, a dark panel.
    static QColor textOnFill() { return Qt::white; }
    static QColor muted();
    static QColor background() { return Qt::white; }
    static QColor pressedBackground() { return QColor(0xe6, 0xe6, 0xe6); }
    static QColor bar() { return QColor(0xf7, 0xf7, 0xf7); }
    static QColor bodyText() { return QColor(0x33, 0x33, 0x33); }
    static QColor error() { return QColor(0xc0, 0x39, 0x2b); }
    static QColor videoBackdrop() { return Qt::black; }
    // Behind an activity overlay that dims its view, and the overlay's own panel.
    static QColor dimmed() { return QColor(0, 0, 0, 0x80); }
    static QColor overlayPanel() { return QColor(0, 0, 0, 0xd9); }
};
