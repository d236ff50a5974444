/*
 * Turns a requested face name into a font, replacing the known names with one family at a matching
 * weight.
 */
#include "KTFonts.h"

#include <QStringList>

namespace {
const QString kFamily = QStringLiteral("Inter");

QFont::Weight weightOf(const QString &name)
{
    if (name == KTFonts::bold)
        return QFont::Bold;
    if (name == KTFonts::black)
        return QFont::Black;
    if (name == KTFonts::light)
        return QFont::Light;
    // Reached by the book face and by names not listed, so an unlisted name loses any weight that
    // `sized` had.
    return QFont::Normal;
}
}

QFont KTFonts::named(const QString &name, const QFont &sized)
{
    QFont font = sized;
    if (name == bold || name == black || name == book || name == light)
        font.setFamilies(QStringList{kFamily});
    else
        font.setFamilies(QStringList{name});
    font.setWeight(weightOf(name));
    return font;
}

QFont KTFonts::named(const QString &name, qreal pointSize)
{
    QFont sized;
    sized.setPointSizeF(pointSize);
    return named(name, sized);
}
