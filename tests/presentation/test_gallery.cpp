// The gallery of the kit's components at the phone and the tablet size: it loads, every page of
// it draws, its images load, and its form fields format what is typed into them.
#include "presentation/KTImages.h"
#include "presentation/KTStoryboard.h"
#include "platform/KTLocalized.h"

#include "SceneCapture.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
QUrl gallery()
{
    return QUrl(KTStoryboard::kitSceneUrl(QStringLiteral("gallery/KTGallery")));
}

// Through the item tree: items a Repeater makes are children of their parent item only.
QQuickItem *named(QQuickItem *root, const QString &name)
{
    // Matches hidden items too, and goes through a child's whole subtree before its next sibling.
    // Null when nothing under `root` has the name; `root` itself is not tested.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = named(child, name))
            return found;
    }
    return nullptr;
}

// Runs each of its tests once per window size, taking the size from the test parameter.
class Gallery : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        KTLocalized::installCatalogue();
        // Built here and not as a plain member, because the catalogue has to be installed before
        // the scene loads.
        scene = std::make_unique<SceneCapture>(gallery(), GetParam());
        ASSERT_TRUE(scene->isLoaded()) << scene->errors().toStdString();
        // A scene can load and still report errors, so both are checked.
        ASSERT_TRUE(scene->errors().isEmpty()) << scene->errors().toStdString();
    }

    std::unique_ptr<SceneCapture> scene;
};
}

TEST_P(Gallery, EveryPageDrawsAndIsKept)
{
    QQuickItem *flickable = scene->root();
    const qreal pageHeight = flickable->height();
    const qreal contentHeight = flickable->property("contentHeight").toReal();
    ASSERT_GT(contentHeight, pageHeight) << "the sections run past one screen";
    // Popups (the alert, the overlay) take a moment to open.
    QTest::qWait(400);
    int page = 0;
    for (qreal top = 0; top < contentHeight; top += pageHeight, ++page) {
        // The last page is pulled back so that it ends with the content. With pages of 568 and
        // content of 1500 the tops are 0, 568 and 932 instead of 1136, so the last picture has no
        // empty strip.
        flickable->setProperty("contentY", std::min(top, contentHeight - pageHeight));
        const QString name = QStringLiteral("KTGallery-%1").arg(page + 1);
        const QImage shot = scene->save(name);
        ASSERT_FALSE(shot.isNull()) << scene->pathFor(name).toStdString();
        EXPECT_EQ(shot.size(), GetParam());
        // More than a fiftieth of the pixels have to differ: 3635 at 320 by 568. A page that came
        // out as one flat colour has none and fails.
        EXPECT_GT(pixelsUnlikeTheCorner(shot), shot.width() * shot.height() / 50) << "page " << page + 1 << " drew content";
    }
}

// Takes the names from KTImages itself, so an image added there without an icon in the gallery
// fails here.
TEST_P(Gallery, EveryImageLoadsAndAnUnknownNameDoesNot)
{
    const QStringList names = KTImages::names();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        QQuickItem *icon = named(scene->root(), QStringLiteral("image_") + name);
        ASSERT_TRUE(icon) << name.toStdString();
        // 1 is Image.Ready in Qt Quick and 3, used further down, is Image.Error. Loading may
        // finish later, so the status is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return icon->property("status").toInt() == 1; }, 2000))
            << name.toStdString() << " is ready";
        EXPECT_EQ(icon->property("sourceSize").toSize(), QSize(44, 44)) << name.toStdString() << " is drawn at its size";
    }
    QQuickItem *icon = named(scene->root(), QStringLiteral("image_") + names.constFirst());
    // Renames an icon that has already loaded, which also shows that its status follows a change
    // of name. It comes last because it spoils that icon.
    icon->setProperty("name", QStringLiteral("no_such_image.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return icon->property("status").toInt() == 3; }, 2000)) << "an unknown name is an error";
}

INSTANTIATE_TEST_SUITE_P(Devices, Gallery, ::testing::Values(SceneCapture::phoneSize, SceneCapture::tabletSize),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             // Becomes the end of the test's name, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return info.param == SceneCapture::tabletSize ? std::string("Tablet") : std::string("Phone");
                         });

// Keys typed into each form field of the gallery, as a user types them, and what the field shows.
TEST(GalleryFields, EachFormatRewritesWhatIsTyped)
{
    KTLocalized::installCatalogue();
    SceneCapture scene(gallery(), SceneCapture::phoneSize);
    ASSERT_TRUE(scene.isLoaded()) << scene.errors().toStdString();
    // The inputs mix in characters to be dropped and run past the limit. "10a0019" loses its
    // letter and then the sixth digit, leaving 10001; the card number has 21 digits and keeps 19;
    // the phone number has 11, keeps 10 and is regrouped with dashes. The plain field shows its
    // input unchanged.
    const struct {
        const char *field;
        const char *keys;
        const char *shown;
    } cases[] = {
        {"plainField", "Ada 1", "Ada 1"},
        {"postalCodeField", "10a0019", "10001"},
        {"ccNumberField", "4242 4242-4242x4242 12345", "4242424242424242123"},
        {"ccCvcField", "12a345", "1234"},
        {"stateField", "n1yc", "ny"},
        {"phoneField", "(555) 123-45678", "555-123-4567"},
        {"ccExpirationField", "04/179", "04/17"},
    };
    for (const auto &c : cases) {
        QQuickItem *field = named(scene.root(), QString::fromLatin1(c.field));
        ASSERT_TRUE(field) << c.field;
        field->forceActiveFocus();
        // One key at a time, so the field can reformat between keys and has to cope with its own
        // partly formatted text.
        for (const char *key = c.keys; *key; ++key)
            QTest::keyClick(scene.window(), *key);
        EXPECT_EQ(field->property("text").toString().toStdString(), c.shown) << c.field;
    }
    // The focused field's border takes the accent; the others keep the field border.
    auto borderOf = [&](const char *name) {
        auto *background = named(scene.root(), QString::fromLatin1(name))->property("background").value<QObject *>();
        return background->property("border").value<QObject *>()->property("color").value<QColor>();
    };
    // Relies on the order of the cases: the expiration field is the last one typed into and so
    // still has the focus. Moving another case to the end changes which border is accented.
    EXPECT_EQ(borderOf("ccExpirationField"), QColor(49, 129, 218));
    EXPECT_EQ(borderOf("phoneField"), QColor(191, 197, 204));
}

// Every action works from the keyboard: Space, Return and Enter each press a focused button or
// row once, and a disabled button not at all.
TEST(GalleryKeys, FocusedButtonsAndRowsArePressedFromTheKeyboard)
{
    KTLocalized::installCatalogue();
    SceneCapture scene(gallery(), SceneCapture::phoneSize);
    ASSERT_TRUE(scene.isLoaded()) << scene.errors().toStdString();
    // The primary button appears twice to try two keys on the same item.
    const struct {
        const char *item;
        Qt::Key key;
        int presses;
    } cases[] = {
        {"primaryButton", Qt::Key_Space, 1},   {"primaryButton", Qt::Key_Return, 1},
        {"secondaryButton", Qt::Key_Enter, 1}, {"linkButton", Qt::Key_Return, 1},
        {"disabledButton", Qt::Key_Return, 0}, {"disclosureCell", Qt::Key_Return, 1},
        {"plainCell", Qt::Key_Space, 1},
    };
    for (const auto &c : cases) {
        QQuickItem *item = named(scene.root(), QString::fromLatin1(c.item));
        ASSERT_TRUE(item) << c.item;
        item->forceActiveFocus(Qt::TabFocusReason);
        // A new spy for each case, made after the focus has moved, counts the clicks of this one
        // key press. The signal is named as text because the item is known here only as a
        // QQuickItem.
        QSignalSpy clicked(item, SIGNAL(clicked()));
        QTest::keyClick(scene.window(), c.key);
        EXPECT_EQ(clicked.count(), c.presses) << c.item << " key " << c.key;
    }

    // The pantry row's press switches its checkbox drawing.
    QQuickItem *pantry = named(scene.root(), QStringLiteral("pantryCell"));
    ASSERT_TRUE(pantry);
    // The row must start unselected, or the press below would switch it off.
    EXPECT_FALSE(pantry->property("selected").toBool());
    pantry->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(scene.window(), Qt::Key_Return);
    EXPECT_TRUE(pantry->property("selected").toBool());
    const auto icons = pantry->findChildren<QQuickItem *>();
    // The flag alone would not show that the drawing changed, so the row's descendants are
    // searched for the selected picture. Those without a `source` yield an empty URL and do not
    // match.
    const bool checked = std::any_of(icons.cbegin(), icons.cend(), [](QQuickItem *icon) {
        return icon->property("source").toUrl() == KTImages::url(QStringLiteral("pantry_selected.png"));
    });
    EXPECT_TRUE(checked) << "the row shows pantry_selected.png";
}
