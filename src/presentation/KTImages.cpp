#include "KTImages.h"

#include "utilities/KTGeneralUtilities.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace {
const QString kFolder = QStringLiteral(":/images/");
const QString kSuffix = QStringLiteral(".svg");
// Written by url() and read back by requestImage(), so both sides must keep using this one key.
const QString kTintKey = QStringLiteral("tint");
constexpr QSize kDrawnSize{24, 24};

// States not chosen or not reached are drawn in the muted grey; everything else is an action
// or a selection, in the accent.
QColor ownTint(const QString &base)
{
    static const QStringList mutedEndings{QStringLiteral("_unselected"), QStringLiteral("_different"),
                                          QStringLiteral("_todo_step")};
    for (const QString &ending : mutedEndings) {
        if (base.endsWith(ending))
            return KTGeneralUtilities::lightGreyColor();
    }
    return KTGeneralUtilities::blueColor();
}

class ImageProvider : public QQuickImageProvider
{
public:
    ImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    // The id is the name, with "?tint=rrggbb" when the scene chose the colour.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        // "radio_selected?tint=ff0000" splits into the name and the colour #ff0000. A query
        // without a usable tint gives an invalid colour, which named() replaces with the image's
        // own.
        const qsizetype query = id.indexOf(QLatin1Char('?'));
        const QString name = query < 0 ? id : id.left(query);
        const QColor tint = query < 0 ? QColor()
                                      : QColor(QLatin1Char('#') + QUrlQuery(id.mid(query + 1)).queryItemValue(kTintKey));
        const QImage image = KTImages::named(name, requestedSize, tint);
        if (size)
            *size = image.size();
        return image;
    }
};
}

QString KTImages::baseName(const QString &name)
{
    QString base = name;
    if (base.endsWith(QStringLiteral(".png")))
        base.chop(4);
    for (const QString &scale : {QStringLiteral("@2x"), QStringLiteral("@3x")}) {
        if (base.endsWith(scale))
            base.chop(scale.size());
    }
    return base;
}

bool KTImages::exists(const QString &name)
{
    const QString base = baseName(name);
    // Refusing a slash keeps the lookup directly inside the image folder, and an empty name never
    // reaches the file system.
    return !base.isEmpty() && !base.contains(QLatin1Char('/')) && QFile::exists(kFolder + base + kSuffix);
}

QImage KTImages::named(const QString &name, QSize size, const QColor &tint)
{
    if (!exists(name))
        return {};
    const QString base = baseName(name);
    QFile file(kFolder + base + kSuffix);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The drawings stroke and fill with currentColor: the tint goes in before drawing.
    const QColor colour = tint.isValid() ? tint : ownTint(base);
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    // A size with either side at zero or below counts as empty.
    const QSize drawn = size.isEmpty() ? kDrawnSize : size;
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Ended before the image is handed on, so no copy of it keeps the painter's engine.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

QUrl KTImages::url(const QString &name, const QColor &tint)
{
    QUrl address;
    address.setScheme(QStringLiteral("image"));
    address.setHost(kProvider);
    address.setPath(QLatin1Char('/') + name);
    // The leading # is dropped here and put back by requestImage(); alpha is not carried.
    if (tint.isValid())
        address.setQuery(kTintKey + QLatin1Char('=') + tint.name(QColor::HexRgb).mid(1));
    return address;
}

QStringList KTImages::names()
{
    QStringList found;
    for (const QString &file : QDir(kFolder).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name))
        found.append(file.chopped(kSuffix.size()));
    return found;
}

void KTImages::serve(QQmlEngine *engine)
{
    // The engine takes ownership of the provider, so nothing here deletes it.
    if (engine && !engine->imageProvider(kProvider))
        engine->addImageProvider(kProvider, new ImageProvider);
}
