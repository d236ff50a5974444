/*
 * Passes on to the scenes the colours, faces and image addresses that KTGeneralUtilities, KTFonts
 * and KTImages hold. Sizes come from two inputs: metrics picked from the idiom at construction,
 * and one text scale shared by the whole process, which fonts and the row height multiply in when
 * read. Set the scale before a scene reads the theme, because the properties are CONSTANT and
 * bindings do not read them again.
 */
#include "KTTheme.h"

#include "KTFonts.h"
#include "KTImages.h"
#include "utilities/KTGeneralUtilities.h"

#include <QFontMetricsF>
#include <QQmlEngine>

#include <algorithm>

namespace {
constexpr qreal kLargestTextScale = 2;
qreal chosenTextScale = 1;

QFont face(const QString &name, int pixelSize)
{
    QFont sized;
    // Pixel sizes are whole numbers, so a 15 pixel face at scale 1.5 is 22.5 and becomes 23.
    sized.setPixelSize(qRound(pixelSize * chosenTextScale));
    return KTFonts::named(name, sized);
}
}

KTThemeMetrics KTThemeMetrics::forIdiom(KTIdiom idiom)
{
    if (idiom == KTIdiom::Tablet)
        return {24, 32, 52, 400};
    return {16, 24, 44, 288};
}

KTTheme::KTTheme(KTIdiom idiom, QObject *parent)
    : QObject(parent)
    , idiom(idiom)
    , metrics(KTThemeMetrics::forIdiom(idiom))
{
}

// Call this after setTextScale, since the faces are shaped at the scaled sizes. The temporary
// theme is there only for the title size, which depends on the idiom.
void KTTheme::loadFaces(KTIdiom idiom)
{
    const KTTheme theme(idiom);
    for (const QFont &font : {theme.titleFont(), sectionFont(), bodyFont(), captionFont(), buttonFont()})
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("Savorlane"));
}

KTTheme *KTTheme::create(QQmlEngine *engine, QJSEngine *)
{
    KTImages::serve(engine);
    return new KTTheme(KTDeviceIdiom::current());
}

QColor KTTheme::accent()
{
    return KTGeneralUtilities::blueColor();
}

QColor KTTheme::accentPressed()
{
    return accent().darker(120);
}

QColor KTTheme::muted()
{
    return KTGeneralUtilities::lightGreyColor();
}

QColor KTTheme::pressedBackground()
{
    return KTGeneralUtilities::dividerColor();
}

QColor KTTheme::bar()
{
    return QColor(0xf5, 0xf7, 0xfa);
}

QColor KTTheme::bodyText()
{
    return KTGeneralUtilities::textColor();
}

QColor KTTheme::secondaryText()
{
    return KTGeneralUtilities::secondaryTextColor();
}

QColor KTTheme::divider()
{
    return KTGeneralUtilities::dividerColor();
}

QColor KTTheme::error()
{
    return KTGeneralUtilities::errorColor();
}

QColor KTTheme::fieldText()
{
    return KTGeneralUtilities::fieldTextColor();
}

QColor KTTheme::fieldBorder()
{
    return KTGeneralUtilities::fieldBorderColor();
}

qreal KTTheme::textScale()
{
    return chosenTextScale;
}

void KTTheme::setTextScale(qreal scale)
{
    // Pulls a factor outside the range to its nearer end: 3 becomes 2 and 0.5 becomes 1.
    chosenTextScale = std::clamp(scale, qreal(1), kLargestTextScale);
}

std::optional<qreal> KTTheme::parseTextScale(const QString &text)
{
    bool isNumber = false;
    const qreal scale = text.trimmed().toDouble(&isNumber);
    if (!isNumber || !(scale >= 1 && scale <= kLargestTextScale))
        return std::nullopt;
    return scale;
}

int KTTheme::rowHeight() const
{
    return qRound(metrics.rowHeight * chosenTextScale);
}

QFont KTTheme::titleFont() const
{
    return face(KTFonts::bold, metrics.titleSize);
}

QFont KTTheme::sectionFont()
{
    return face(KTFonts::light, 14);
}

QFont KTTheme::bodyFont()
{
    return face(KTFonts::book, 15);
}

QFont KTTheme::captionFont()
{
    return face(KTFonts::book, 13);
}

QFont KTTheme::buttonFont()
{
    return face(KTFonts::bold, 15);
}

QFont KTTheme::displayFont() const
{
    // Before scaling this is 40 pixels on a phone and 48 on a tablet.
    return face(KTFonts::black, metrics.titleSize + 16);
}

QUrl KTTheme::image(const QString &name) const
{
    return KTImages::url(name);
}

QUrl KTTheme::image(const QString &name, const QColor &tint) const
{
    return KTImages::url(name, tint);
}

QStringList KTTheme::imageNames()
{
    return KTImages::names();
}
