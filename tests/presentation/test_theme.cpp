// The theme and the kit's components: the house colours read the same in QML and in C++
// drawing, and the components take their faces and sizes from the theme of the device idiom.
#include "presentation/KTButton.h"
#include "presentation/KTLabel.h"
#include "presentation/KTStoryboard.h"
#include "presentation/KTTheme.h"
#include "platform/KTIdiom.h"
#include "platform/KTLocalized.h"

#include "SceneCapture.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace {
QUrl gallery()
{
    return QUrl(KTStoryboard::kitSceneUrl(QStringLiteral("gallery/KTGallery")));
}

// Searches the whole tree below `root` and gives null when nothing matches, so each caller asserts
// on the result.
QQuickItem *named(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// An item without a `font` property gives a default font rather than an error; the comparison of
// families then shows the mistake.
QFont fontOf(QQuickItem *item)
{
    return item->property("font").value<QFont>();
}

QObject *backgroundOf(QQuickItem *control)
{
    return control->property("background").value<QObject *>();
}
}

TEST(Theme, ColoursReadTheHouseValuesInQmlAndInCxxDrawing)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The properties are bound to the theme inside QML, so the values read back have gone through
    // the same lookup that a scene uses.
    component.setData("import QtQuick\nimport Savorlane.Kit\nQtObject {\n"
                      "property color accent: KTTheme.accent\nproperty color muted: KTTheme.muted\n"
                      "property color bodyText: KTTheme.bodyText\nproperty color secondaryText: KTTheme.secondaryText\n"
                      "property color divider: KTTheme.divider\nproperty color error: KTTheme.error\n"
                      "property color fieldText: KTTheme.fieldText\nproperty color fieldBorder: KTTheme.fieldBorder\n"
                      "property color background: KTTheme.background\n}",
                      QUrl());
    std::unique_ptr<QObject> theme(component.create());
    ASSERT_TRUE(theme) << component.errorString().toStdString();
    // The colours given as one hex number are read as opaque red, green and blue: 0x1f2933 is 31,
    // 41, 51.
    const struct {
        const char *colour;
        QColor house;
    } colours[] = {
        {"accent", QColor(49, 129, 218)},        {"muted", QColor(194, 194, 194)},
        {"bodyText", QColor(0x1f2933)},          {"secondaryText", QColor(0x52606d)},
        {"divider", QColor(0xe4e7eb)},           {"error", QColor(0xc62828)},
        {"fieldText", QColor(101, 114, 131)},    {"fieldBorder", QColor(191, 197, 204)},
        {"background", QColor(Qt::white)},
    };
    for (const auto &c : colours)
        EXPECT_EQ(theme->property(c.colour).value<QColor>(), c.house) << c.colour;

    // Painted views left to their defaults draw with the same text and accent colours.
    KTLabel label;
    KTButton button;
    EXPECT_EQ(label.color(), QColor(0x1f2933));
    EXPECT_EQ(button.titleColor(), QColor(49, 129, 218));
}

// What differs between the idioms: the expected title size, row height and margin, and whether the
// sections share a row. Everything else in the test holds for both.
struct IdiomCase {
    const char *name;
    QSize size;
    int margin;
    int titleSize;
    int rowHeight;
    bool sectionsSideBySide;
};

// Lets the test framework print a failing parameter by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const IdiomCase &c)
{
    return out << c.name;
}

// Markup in a text from the service is shown as the characters it is: no bold, no image
// fetched, no link.
TEST(Theme, TextsShowMarkupAsWritten)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Savorlane.Kit\nItem {\n"
                      "property alias markup: markupText\nproperty alias plain: plainText\n"
                      "KTText { id: markupText; text: '<b>salt</b><img src=\"http://127.0.0.1:9/x.png\">' }\n"
                      "KTText { id: plainText; text: 'salt' }\n}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // The aliases in the component make both inner items readable as properties of the root.
    auto *markup = root->property("markup").value<QQuickItem *>();
    auto *plain = root->property("plain").value<QQuickItem *>();
    ASSERT_TRUE(markup && plain);
    // The marked-up string has 47 characters against the 4 of "salt", so drawn literally it is far
    // more than four times as wide. Were the tags interpreted, little more than the word itself
    // would be left.
    EXPECT_GT(markup->implicitWidth(), 4 * plain->implicitWidth()) << "the tags are drawn as text";
    EXPECT_EQ(markup->property("textFormat").toInt(), 0) << "Text.PlainText";
}

class ComponentsByIdiom : public ::testing::TestWithParam<IdiomCase>
{
protected:
    void SetUp() override
    {
        // Comes before the scene is built, so that its texts find the catalogue as they are
        // created.
        KTLocalized::installCatalogue();
        scene = std::make_unique<SceneCapture>(gallery(), GetParam().size);
        ASSERT_TRUE(scene->isLoaded()) << scene->errors().toStdString();
    }

    // Held by pointer because its size comes from the parameter and it is built only in the
    // set-up, after the catalogue.
    std::unique_ptr<SceneCapture> scene;
};

TEST_P(ComponentsByIdiom, TakeTheirFacesAndSizesFromTheTheme)
{
    const IdiomCase &c = GetParam();
    QQuickItem *root = scene->root();

    // Only the title's size comes from the idiom; the other rows expect the same face and colour
    // on phone and tablet.
    const struct {
        const char *item;
        int pixelSize;
        QFont::Weight weight;
        QColor colour;
    } texts[] = {
        {"titleText", c.titleSize, QFont::Bold, QColor(0x1f2933)},
        {"bodyText", 15, QFont::Normal, QColor(0x1f2933)},
        {"captionText", 13, QFont::Normal, QColor(0x52606d)},
        {"secondaryText", 15, QFont::Normal, QColor(0x52606d)},
        {"errorText", 15, QFont::Normal, QColor(0xc62828)},
        {"primaryButtonLabel", 15, QFont::Bold, QColor(Qt::white)},
        {"secondaryButtonLabel", 15, QFont::Bold, QColor(49, 129, 218)},
        {"disabledButtonLabel", 15, QFont::Bold, QColor(Qt::white)},
    };
    for (const auto &t : texts) {
        QQuickItem *item = named(root, t.item);
        ASSERT_TRUE(item) << t.item;
        const QFont font = fontOf(item);
        // Compares the whole list, so an additional fallback family would fail as well.
        EXPECT_EQ(font.families(), QStringList{QStringLiteral("Inter")}) << t.item;
        EXPECT_EQ(font.pixelSize(), t.pixelSize) << t.item;
        EXPECT_EQ(font.weight(), t.weight) << t.item;
        EXPECT_EQ(item->property("color").value<QColor>(), t.colour) << t.item;
    }

    const struct {
        const char *button;
        QColor fill;
        int border;
    } buttons[] = {
        {"primaryButton", QColor(49, 129, 218), 0},
        {"secondaryButton", QColor(Qt::white), 1},
        {"linkButton", QColor(Qt::transparent), 0},
        {"disabledButton", QColor(194, 194, 194), 0},
        {"closeButton", QColor(Qt::transparent), 0},
    };
    for (const auto &b : buttons) {
        QQuickItem *button = named(root, b.button);
        ASSERT_TRUE(button) << b.button;
        EXPECT_GE(button->width(), 44) << b.button << ": large enough to touch";
        EXPECT_GE(button->height(), 44) << b.button;
        QObject *background = backgroundOf(button);
        ASSERT_TRUE(background) << b.button;
        EXPECT_EQ(background->property("radius").toReal(), 6) << b.button;
        EXPECT_EQ(background->property("color").value<QColor>(), b.fill) << b.button;
        // The border is an object of its own with a width, so it is read in two steps. Only the
        // secondary button, white on white, is expected to have one.
        EXPECT_EQ(background->property("border").value<QObject *>()->property("width").toReal(), b.border) << b.button;
    }

    QQuickItem *cell = named(root, "plainCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->height(), c.rowHeight);
    QQuickItem *selected = named(root, "selectedCellTitle");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->property("color").value<QColor>(), QColor(49, 129, 218)) << "a selected row is in the accent";

    QQuickItem *texts_ = named(root, "textsSection");
    QQuickItem *buttons_ = named(root, "buttonsSection");
    ASSERT_TRUE(texts_ && buttons_);
    EXPECT_EQ(texts_->mapToItem(root, QPointF()).x(), c.margin) << "the screen's margin";
    // Side by side, the two sections share what two margins and a gap of 16 leave: on the tablet
    // that is the width less 48 and less 16, halved. On the phone a section takes the width less
    // 32.
    EXPECT_EQ(texts_->width(), c.sectionsSideBySide ? (c.size.width() - 2 * c.margin - 16) / 2.0 : c.size.width() - 2 * c.margin);
    // An equal y means that the sections stand in one row, which must be so on the tablet and must
    // not be on the phone.
    EXPECT_EQ(buttons_->y() == texts_->y(), c.sectionsSideBySide);
}

// The last argument names the runs "Phone" and "Tablet" in place of running numbers. Such names
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Idioms, ComponentsByIdiom,
                         ::testing::Values(IdiomCase{"Phone", SceneCapture::phoneSize, 16, 24, 44, false},
                                           IdiomCase{"Tablet", SceneCapture::tabletSize, 24, 32, 52, true}),
                         [](const ::testing::TestParamInfo<IdiomCase> &info) { return std::string(info.param.name); });
