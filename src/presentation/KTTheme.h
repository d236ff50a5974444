#pragma once

#include "platform/KTIdiom.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QUrl>

#include <optional>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The sizes of the house style that change with the device idiom.
struct KTThemeMetrics {
    int margin;        // between a screen's edge and its content
    int titleSize;     // pixel size of titles
    int rowHeight;     // a table cell
    int alertWidth;    // at most; narrower windows keep the margin on both sides

    static KTThemeMetrics forIdiom(KTIdiom idiom);
};

// The one theme of the screens: every colour, face and size a scene draws with, and the app's
// images by name. The colours are KTGeneralUtilities's, which C++ drawing uses too, and the
// sizes are the idiom's at the time the scene's engine first asks for the theme.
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
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor fieldText READ fieldText CONSTANT)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder CONSTANT)
    Q_PROPERTY(QColor videoBackdrop READ videoBackdrop CONSTANT)
    Q_PROPERTY(QColor dimmed READ dimmed CONSTANT)
    Q_PROPERTY(QColor overlayPanel READ overlayPanel CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor progressRing READ progressRing CONSTANT)

    Q_PROPERTY(QFont titleFont READ titleFont CONSTANT)
    Q_PROPERTY(QFont sectionFont READ sectionFont CONSTANT)
    Q_PROPERTY(QFont bodyFont READ bodyFont CONSTANT)
    Q_PROPERTY(QFont captionFont READ captionFont CONSTANT)
    Q_PROPERTY(QFont buttonFont READ buttonFont CONSTANT)
    Q_PROPERTY(QFont displayFont READ displayFont CONSTANT)
    Q_PROPERTY(qreal textScale READ textScale CONSTANT)

    Q_PROPERTY(bool tablet READ isTablet CONSTANT)
    Q_PROPERTY(int margin READ margin CONSTANT)
    Q_PROPERTY(int gap READ gap CONSTANT)
    Q_PROPERTY(int wideGap READ wideGap CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(int touchSize READ touchSize CONSTANT)
    Q_PROPERTY(int iconSize READ iconSize CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(int alertWidth READ alertWidth CONSTANT)
    Q_PROPERTY(int outlineWidth READ outlineWidth CONSTANT)

    Q_PROPERTY(QStringList imageNames READ imageNames CONSTANT)

    Q_PROPERTY(int slideDuration READ slideDuration CONSTANT)
    Q_PROPERTY(int fadeDuration READ fadeDuration CONSTANT)
    Q_PROPERTY(int duration READ duration CONSTANT)

public:
    // Not default-constructible, so that engines make their theme with create().
    explicit KTTheme(KTIdiom idiom, QObject *parent = nullptr);
    // The engine's theme for the current idiom; it also serves the engine the app's images
    // ("image://kt/...").
    static KTTheme *create(QQmlEngine *engine, QJSEngine *);
    // Loads the engines of the theme's text faces on the calling thread, where Qt caches them,
    // and shapes a word with each, which sets up its shaping tables, so that the first scene's
    // texts on that thread find both ready.
    static void loadFaces(KTIdiom idiom);

    static QColor accent();
    static QColor accentPressed();
    // Text drawn on a filled colour: the accent, the video, a dark panel.
    static QColor textOnFill() { return Qt::white; }
    static QColor muted();
    static QColor background() { return Qt::white; }
    static QColor pressedBackground();
    static QColor bar();
    static QColor bodyText();
    static QColor secondaryText();
    static QColor divider();
    static QColor error();
    static QColor fieldText();
    static QColor fieldBorder();
    static QColor videoBackdrop() { return Qt::black; }
    // Behind an activity overlay that dims its view, and the overlay's own panel.
    static QColor dimmed() { return QColor(0, 0, 0, 0x80); }
    static QColor overlayPanel() { return QColor(0, 0, 0, 0xd9); }
    // The dark end of the gradient that text on a picture sits on.
    static QColor scrim() { return QColor(0, 0, 0, 0x8c); }
    // The ring of a download's progress dial.
    static QColor progressRing() { return QColor(100, 114, 130); }

    QFont titleFont() const;
    static QFont sectionFont();
    static QFont bodyFont();
    static QFont captionFont();
    static QFont buttonFont();
    // The app's name where it stands alone, as on the first screen.
    QFont displayFont() const;

    // The factor of every font size and row height: 1 unless the person asked for larger text
    // at launch (`--text-scale`). Set before the first scene's engine asks for the theme.
    static qreal textScale();
    static void setTextScale(qreal scale);
    // A factor from the command line: a number from 1 to 2 ("1.5"), or nothing.
    static std::optional<qreal> parseTextScale(const QString &text);

    bool isTablet() const { return idiom == KTIdiom::Tablet; }
    int margin() const { return metrics.margin; }
    static int gap() { return 8; }
    static int wideGap() { return 16; }
    static int radius() { return 6; }
    static int touchSize() { return 44; }
    static int iconSize() { return 24; }
    int rowHeight() const;
    int alertWidth() const { return metrics.alertWidth; }
    static int outlineWidth() { return 1; }

    static int slideDuration() { return 250; }
    static int fadeDuration() { return 300; }
    static int duration() { return 200; }

    // The address of the image the app knows by `name` ("radio_selected.png"), for an Image's
    // source; an address that loads nothing for a name it does not know.
    Q_INVOKABLE QUrl image(const QString &name) const;
    // The same in another colour than the image's own.
    Q_INVOKABLE QUrl image(const QString &name, const QColor &tint) const;
    static QStringList imageNames();

private:
    KTIdiom idiom;
    KTThemeMetrics metrics;
};
