// The app's images by the names the screens use: each resolves to its drawing, renders at the
// size asked for, in its own tint or the one a scene chose.
#include "presentation/KTImages.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickImageProvider>

namespace {
// The pixels drawn, and the colour of the most opaque one (the ink of a line drawing).
struct Ink {
    // Counts pixels with alpha above zero, so half-covered edge pixels count as much as solid
    // ones.
    int pixels = 0;
    // Stays an invalid QColor when the image has no ink at all.
    QColor colour;
};

// Scans row by row and keeps the most opaque pixel. Only a strictly greater alpha replaces it, so
// the first of equals wins.
Ink inkOf(const QImage &image)
{
    Ink ink;
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++ink.pixels;
            // Faint edge pixels may carry a rounded colour, so the tint is judged from the
            // strongest one.
            if (pixel.alpha() > strongest) {
                strongest = pixel.alpha();
                ink.colour = pixel;
            }
        }
    }
    return ink;
}

const QColor kAccent(49, 129, 218);
const QColor kMuted(194, 194, 194);
}

TEST(Images, EveryNameTheScreensUseRendersInItsTint)
{
    const struct {
        const char *name;
        QColor tint;
    } images[] = {
        {"pantry_selected.png", kAccent},       {"pantry_unselected.png", kMuted},
        {"radio_selected.png", kAccent},        {"radio_unselected.png", kMuted},
        {"progress_current_step.png", kAccent}, {"progress_done_step.png", kAccent},
        {"progress_todo_step.png", kMuted},     {"billing_same.png", kAccent},
        {"billing_different.png", kMuted},      {"queue_pause_btn_top", kAccent},
        {"queue_restart_btn_top", kAccent},     {"chevron_left.png", kAccent},
        {"chevron_right.png", kAccent},         {"chevron_down.png", kAccent},
        {"play.png", kAccent},                  {"pause.png", kAccent},
        {"menu.png", kAccent},                  {"close.png", kAccent},
        {"share.png", kAccent},                 {"download.png", kAccent},
        {"search.png", kAccent},
        {"queue_red_arrow", kAccent},
    };
    QStringList drawn;
    for (const auto &i : images) {
        const QString name = QString::fromLatin1(i.name);
        // Collected to compare with the full list of drawings after the loop.
        drawn.append(KTImages::baseName(name));
        SCOPED_TRACE(i.name);
        EXPECT_TRUE(KTImages::exists(name));
        const QImage image = KTImages::named(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(24, 24));
        const Ink ink = inkOf(image);
        // More than one full row of the 24 by 24 image, so a few stray dots do not pass.
        EXPECT_GT(ink.pixels, 24) << "the drawing left ink";
        // rgb() drops the alpha, so a line that is nowhere fully opaque can still match its tint.
        EXPECT_EQ(ink.colour.rgb(), i.tint.rgb());

        QString doubled = name;
        // Names without the extension, such as queue_red_arrow, come out unchanged and just test
        // the larger size.
        doubled.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        const QImage large = KTImages::named(doubled, QSize(48, 48));
        ASSERT_FALSE(large.isNull()) << "the @2x name is the same drawing";
        EXPECT_EQ(large.size(), QSize(48, 48));
        // Twice the side gives about four times the pixels. A 24-point drawing placed unscaled in
        // a 48-point image would keep its count and fail.
        EXPECT_GT(inkOf(large).pixels, ink.pixels * 2) << "drawn at the larger size";
    }
    // The lists are compared in order, so names() must come back sorted. A new drawing needs a row
    // in the table above.
    drawn.sort();
    EXPECT_EQ(KTImages::names(), drawn) << "every drawing is one the screens ask for";
}

TEST(Images, NamesWithoutADrawingResolveToNothing)
{
    // A known drawing with another extension or a path in front must not resolve, nor a suffix
    // with no name before it.
    for (const char *name : {"", "no_such_image.png", "radio_selected.svg", "../images/radio_selected", ".png", "@2x.png"}) {
        EXPECT_FALSE(KTImages::exists(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(KTImages::named(QString::fromLatin1(name)).isNull()) << name;
    }
}

TEST(Images, AnEngineServesThemByAddressInTheTintAsked)
{
    QQmlEngine engine;
    KTImages::serve(&engine);
    // Serving the same engine a second time must leave a working provider.
    KTImages::serve(&engine);
    auto *provider = dynamic_cast<QQuickImageProvider *>(engine.imageProvider(KTImages::kProvider));
    ASSERT_TRUE(provider);

    const QUrl own = KTImages::url(QStringLiteral("radio_selected.png"));
    const QUrl red = KTImages::url(QStringLiteral("radio_selected.png"), QColor(0xc62828));
    EXPECT_EQ(own.scheme(), QStringLiteral("image"));
    // QUrl lower-cases a host, so the provider's name has to be lower case to match.
    EXPECT_EQ(own.host(), KTImages::kProvider);
    // The engine hands the provider the address less its scheme and host.
    auto idOf = [](const QUrl &url) { return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1); };
    QSize size;
    const QImage ownImage = provider->requestImage(idOf(own), &size, QSize(32, 32));
    EXPECT_EQ(size, QSize(32, 32));
    EXPECT_EQ(inkOf(ownImage).colour.rgb(), kAccent.rgb());
    // The empty size is an invalid QSize, meaning the caller asked for none. The drawing must
    // still render, in the tint carried by the address.
    EXPECT_EQ(inkOf(provider->requestImage(idOf(red), &size, {})).colour.rgb(), QColor(0xc62828).rgb());
    EXPECT_TRUE(provider->requestImage(QStringLiteral("no_such_image.png"), &size, {}).isNull());
}
