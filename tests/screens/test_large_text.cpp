// Text at 150%: the class player (with its steps panel open), the recipe detail and the main
// screen (weekly menu and library) at both idioms, saved as large-text-<scene>-<idiom>.png in
// the test output folder, with no text drawn past its own box, and the factor's parsing.
#include "MainScreenFixture.h"
#include "RecipeDetailAtRest.h"
#include "SceneWindow.h"

#include "presentation/KTStoryboard.h"
#include "presentation/KTTheme.h"
#include "presentation/KTView.h"
#include "screens/KTRecipeClassViewController.h"
#include "screens/KTRecipeDetailViewController.h"
#include "screens/KTRecipeStepsMenuViewController.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "DevServer.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

#include <cmath>

namespace {
constexpr qreal kLargeText = 1.5;

const QString kLongName = QStringLiteral("Slow-Braised Short Ribs with Creamy Parmesan Polenta and Gremolata");

struct Idiom {
    const char *name;
    KTIdiom kind;
    QSize size;
};
const Idiom kIdioms[] = {{"phone", KTIdiom::Phone, SceneWindow::kPhone}, {"tablet", KTIdiom::Tablet, SceneWindow::kTablet}};

// A stored class of `stepCount` pages with long step texts, named kLongName.
std::shared_ptr<KTRecipe> savedLongClass(int stepCount)
{
    QVariantList steps;
    for (int index = 0; index < stepCount; ++index) {
        steps.append(QVariantMap{{QStringLiteral("index"), index},
                                 {QStringLiteral("description"),
                                  index == 0 ? kLongName
                                             : QStringLiteral("Sear the ribs on every side in a heavy pot, then braise them "
                                                              "covered in the oven until the meat falls from the bone")}});
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto recipe = KTRecipe::importFromDictionary(QVariantMap{{QStringLiteral("uuid"), uuid},
                                                             {QStringLiteral("id"), QString(QStringLiteral("large-") + uuid)},
                                                             {QStringLiteral("name"), kLongName},
                                                             {QStringLiteral("steps"), steps}});
    KTDataManager::save();
    return recipe;
}

// A rectangle as "x,y wxh", for the failure messages.
QString rectText(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where a text's laid-out lines are drawn, in its own coordinates.
QRectF linesOf(const QQuickItem *text)
{
    const QSizeF lines(text->property("contentWidth").toReal(), text->property("contentHeight").toReal());
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    const qreal left = text->property("leftPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const qreal x = horizontal & Qt::AlignRight ? text->width() - lines.width()
                  : horizontal & Qt::AlignHCenter ? (text->width() - lines.width()) / 2 : left;
    const qreal y = vertical & Qt::AlignBottom ? text->height() - lines.height()
                  : vertical & Qt::AlignVCenter ? (text->height() - lines.height()) / 2 : top;
    return QRectF(QPointF(x, y), lines);
}

// Every shown text whose lines reach past its own box, or partly past the nearest clipping item
// around it (lists scroll, so not theirs) or list cell it is in: cut off or drawn over its
// neighbours.
QStringList textsPastTheirBox(QQuickItem *item)
{
    QStringList past;
    if (!item->isVisible() || qFuzzyIsNull(item->opacity()))
        return past;
    const QString text = item->inherits("QQuickText") ? item->property("text").toString() : QString();
    if (!text.isEmpty()) {
        const QRectF lines = linesOf(item).adjusted(1, 1, -1, -1);
        const QString name = item->objectName().isEmpty() ? text.left(40) : item->objectName();
        if (lines.width() > item->width() || lines.height() > item->height())
            past.append(QStringLiteral("%1 is larger than its box").arg(name));
        const QRectF drawn = item->mapRectToScene(lines);
        for (QQuickItem *around = item->parentItem(); around; around = around->parentItem()) {
            if (!(around->clip() && !around->inherits("QQuickFlickable")) && !around->inherits("KTTableViewCell"))
                continue;
            // Wholly outside is not drawn at all (a panel pushed away, a page scrolled off).
            const QRectF bounds = around->mapRectToScene(around->boundingRect());
            if (bounds.intersects(drawn) && !bounds.contains(drawn))
                past.append(QStringLiteral("%1 reaches out of %2 (%3 in %4)")
                                .arg(name, QString::fromLatin1(around->metaObject()->className()), rectText(drawn), rectText(bounds)));
            break;
        }
    }
    for (QQuickItem *child : item->childItems())
        past += textsPastTheirBox(child);
    return past;
}

class LargeText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTTheme::setTextScale(kLargeText);
        KTDataManager::initialize();
    }
    void TearDown() override { KTTheme::setTextScale(1); }

    static void expectFits(SceneWindow &window, const QString &name)
    {
        // A list makes the rows just past its edge a little at a time, hidden until done; one
        // still being made is not laid out yet, so the check waits until none is half made.
        const QQmlIncubationController *making = qmlEngine(window.navigation())->incubationController();
        ASSERT_TRUE(making);
        EXPECT_TRUE(QTest::qWaitFor([&] { return making->incubatingObjectCount() == 0; }, 5000)) << name.toStdString();
        const QImage shot = window.saveShot(QStringLiteral("large-text-") + name);
        EXPECT_EQ(shot.size(), window.window()->size());
        const QStringList past = textsPastTheirBox(window.window()->contentItem());
        EXPECT_TRUE(past.isEmpty()) << name.toStdString() << ": " << past.join(QStringLiteral("; ")).toStdString();
    }
};
}

TEST(TextScale, ComesFromANumberFromOneToTwo)
{
    const struct {
        const char *text;
        std::optional<qreal> scale;
    } cases[] = {
        {"1.5", 1.5}, {"1", 1.0}, {"2", 2.0}, {" 1.25 ", 1.25},
        {"0.5", std::nullopt}, {"2.5", std::nullopt}, {"-1.5", std::nullopt},
        {"large", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(KTTheme::parseTextScale(QString::fromUtf8(item.text)), item.scale);
    }
}

TEST_F(LargeText, ThePlayerKeepsItsTextsInPlace)
{
    const auto recipe = savedLongClass(12);
    for (const Idiom &idiom : kIdioms) {
        SCOPED_TRACE(idiom.name);
        KTDeviceIdiom::set(idiom.kind);
        SceneWindow window(idiom.size);
        auto *player = qobject_cast<KTRecipeClassViewController *>(
            KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTRecipeClassViewController")));
        ASSERT_TRUE(player);
        player->setRecipe(recipe);
        window.navigation()->pushViewController(player, false);
        player->setCurrentStep(1, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentCell() != nullptr; }, 3000));
        QTest::qWait(300);
        expectFits(window, QStringLiteral("KTRecipeClassViewController-") + QLatin1String(idiom.name));

        auto *steps = player->stepsMenu();
        ASSERT_TRUE(steps);
        steps->showMenu(true);
        QTest::qWait(600);
        expectFits(window, QStringLiteral("KTRecipeClassViewController-steps-") + QLatin1String(idiom.name));
    }
}

TEST_F(LargeText, TheRecipeDetailKeepsItsTextsInPlace)
{
    for (const Idiom &idiom : kIdioms) {
        SCOPED_TRACE(idiom.name);
        KTDeviceIdiom::set(idiom.kind);
        SceneWindow window(idiom.size);
        KTRecipeDetailViewController *detail = showRecipeDetailAtRest(window, kLongName, false);
        ASSERT_TRUE(detail) << "the detail's picture came to rest";
        expectFits(window, QStringLiteral("KTRecipeDetailViewController-") + QLatin1String(idiom.name));
        detail->setRecipe(nullptr);
    }
}

TEST_F(LargeText, TheMainScreenKeepsItsTextsInPlace)
{
    const auto recipes = savedRecipes(kLongName, 6);
    for (const Idiom &idiom : kIdioms) {
        SCOPED_TRACE(idiom.name);
        MainScreenWindow screen(idiom.kind);
        ASSERT_TRUE(screen.main);
        screen.main->setFeatured(recipes);
        screen.main->setCatalogueState(KTMainViewController::Ready);
        screen.show();
        QTest::qWait(300);
        expectFits(screen.window, QStringLiteral("KTMainViewController-") + QLatin1String(idiom.name));

        screen.main->setRecipes(recipes);
        screen.settle();
        QTest::qWait(300);
        expectFits(screen.window, QStringLiteral("KTMainViewController-library-") + QLatin1String(idiom.name));
    }
}
