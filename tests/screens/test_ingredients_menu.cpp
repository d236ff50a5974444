// The class player's ingredients panel, embedded by the player: the recipe's text as it is, the
// handle on its side, the event it records, and the sharing e-mail that carries any name and
// ingredients intact.
#include "IngredientsPanelHost.h"
#include "OpenedUrls.h"

#include "screens/KTSharingMarkup.h"
#include "core/KTDataManager.h"
#include "platform/KTAnalytics.h"
#include "presentation/KTView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QUrlQuery>

namespace {
// Checks the ingredients panel inside its player and the sharing text built from a recipe, using
// names and ingredients full of characters that mean something in HTML or in a URL. The recipes
// are imported from dictionaries, and the analytics log is read before and after the panel appears
// so that the difference can be tested. One test follows the text from the recipe to the panel and
// into the mail URL; the other takes the class link out of the markup and parses it again.
int events(const char *name)
{
    QFile log(KTAnalytics::logPath());
    // A log that can't be opened counts as no events, so the first reading works before anything
    // is recorded.
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // The quotes are part of the search, so a longer event name that merely contains this one is
    // not counted.
    return int(log.readAll().count(QByteArray(QByteArray("\"") + name + '"')));
}

std::shared_ptr<KTRecipe> sharedRecipe(const QString &hrid, const QString &name, const QString &ingredients)
{
    return KTRecipe::importFromDictionary({{QStringLiteral("uuid"), QString(hrid + QStringLiteral("-uuid"))},
                                           {QStringLiteral("id"), hrid},
                                           {QStringLiteral("name"), name},
                                           {QStringLiteral("ingredients_text"), ingredients},
                                           {QStringLiteral("steps"), QVariantList{QVariantMap{{QStringLiteral("index"), 0},
                                                                                             {QStringLiteral("description"), name}}}}});
}
}

TEST(IngredientsPanel, ShowsTheTextAsItIsAndSharesItIntactByMail)
{
    KTDataManager::initialize();
    const QString name = QStringLiteral("Crème & Brûlée? #1 100% <b>Ω</b>");
    const QString ingredients = QStringLiteral("1 cup <milk> & cream?\n2 œufs #3\n50% sugar\n");
    const auto recipe = sharedRecipe(QStringLiteral("creme-brulee"), name, ingredients);
    // Read before the host is built, since building it records the event. The log may hold earlier
    // entries, so the test looks for one more and not for a fixed total.
    const int saved = events("Options Saved");
    IngredientsPanelHost host(SceneWindow::kPhone, recipe);
    ASSERT_TRUE(host.panel) << "the player embeds the panel";
    EXPECT_EQ(host.panel->recipe(), recipe);
    EXPECT_EQ(host.panel->ingredientsText(), ingredients);
    auto *shown = findItem(host.panel, QStringLiteral("ingredientsText"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->property("text").toString(), ingredients);
    EXPECT_EQ(shown->property("textFormat").toInt(), int(Qt::PlainText)) << "never read as markup";
    EXPECT_EQ(KTView(host.panel->handle()).rotation(), -90);
    EXPECT_EQ(events("Options Saved"), saved + 1);

    host.panel->showMenu(true);
    QQuickItem *place = findItem(host.player, QStringLiteral("ingredientsMenuView"));
    // The click goes to the button's place on screen, so the panel must have finished sliding out
    // first.
    ASSERT_TRUE(place && QTest::qWaitFor([&] { return int(place->x()) == host.panel->maximumX(); }, 2000));
    // Has to exist before the click, as it collects the address that the button opens.
    OpenedUrls mail;
    ASSERT_TRUE(host.window.click(host.panel, QStringLiteral("emailButton")));
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrl url = mail.opened.first();
    const QUrlQuery fields(url);
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), name + QStringLiteral(" [Savorlane]"));
    const QString body = fields.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_EQ(body, host.panel->sharingMarkup());
    // An unescaped ampersand in the name or ingredients would split the text and show up here as a
    // third field.
    EXPECT_EQ(fields.queryItems().size(), 2) << "no field added by the text";
    const QString sent = QString::fromLatin1(url.toEncoded());
    // A raw # would end the query and cut the body short, so these characters may appear in the
    // sent form just as percent codes.
    for (const char *raw : {"#", "<", ">", " "})
        EXPECT_FALSE(sent.contains(QLatin1String(raw))) << raw;
    // The body is HTML, so the recipe's own tags must arrive as entities and be read as plain
    // text, while each newline in the ingredients becomes a line break.
    EXPECT_TRUE(body.startsWith(QStringLiteral("<b>Crème &amp; Brûlée? #1 100% &lt;b&gt;Ω&lt;/b&gt;</b><br/><br/>")));
    EXPECT_TRUE(body.contains(QStringLiteral("1 cup &lt;milk&gt; &amp; cream?<br/>2 œufs #3<br/>50% sugar<br/><br />")));
}

TEST(IngredientsPanel, TheClassLinkKeepsAnyHridOnePathSegment)
{
    KTDataManager::initialize();
    const auto recipe = sharedRecipe(QStringLiteral("odd hrid/with?query#and%"), QStringLiteral("Odd"), QStringLiteral("1 egg"));
    const QString markup = KTSharingMarkup::markup(*recipe);
    const QString prefix = QStringLiteral("<a href=\"savorlane://cookingClass/");
    const qsizetype start = markup.indexOf(prefix);
    ASSERT_GE(start, 0);
    // The offset 9 is the length of the opening anchor text up to and including the quote before
    // the address; the cut ends at the closing quote.
    const QString address = markup.mid(start + 9, markup.indexOf(u'"', start + 9) - start - 9);
    const QUrl link(address);
    // QUrl lowercases the host, hence the small c although the markup writes a capital.
    EXPECT_EQ(link.host(), QStringLiteral("cookingclass"));
    // Counted in the encoded path, where a slash from the hrid stays a percent code. Just the
    // leading slash remains, so the hrid is one segment.
    EXPECT_EQ(link.path(QUrl::FullyEncoded).count(u'/'), 1) << address.toStdString();
    EXPECT_TRUE(link.query().isEmpty());
    EXPECT_TRUE(link.fragment().isEmpty());
    EXPECT_EQ(link.path(QUrl::FullyDecoded), QStringLiteral("/odd hrid/with?query#and%"));
}
