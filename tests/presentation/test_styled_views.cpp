/*
 * Checks styled views at two levels: single views built in code, where geometry and change signals
 * are compared with worked values, and a gallery scene loaded in an offscreen window, where layout
 * files, fonts, pixels and keyboard input are examined. The sample view type has to be registered
 * before the gallery loads, which the scene fixtures do in SetUp. Scene tests find their items by
 * object name and read most values as properties.
 */
#include "presentation/KTBaseView.h"
#include "presentation/KTButton.h"
#include "presentation/KTHorizUIView.h"
#include "presentation/KTLabel.h"
#include "presentation/KTStoryboard.h"
#include "presentation/KTTableViewCellExtras.h"
#include "presentation/KTTextField.h"

#include "SceneCapture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// A view of the tests' own, so its layout files are the tests' too.
class KTSampleView : public KTBaseView
{
    Q_OBJECT

public:
    using KTBaseView::KTBaseView;
};

namespace {
void registerSampleView()
{
    static const int type = qmlRegisterType<KTSampleView>("SavorlaneTest", 1, 0, "KTSampleView");
    Q_UNUSED(type);
}

QUrl galleryScene()
{
    return QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTStyledViewsGallery")));
}

// Searches by object name and type together, so a name on an item of another type also gives null.
// The search follows object parents, which is why list delegates are not found this way.
template <typename T = QQuickItem>
T *named(QQuickItem *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

// Row layout: subviews of the given widths, those marked hidden take no room.
struct RowCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    double rowWidth;
    int spacing;
    std::vector<double> widths;
    // Needs one entry for each width, as both are read with the same index.
    std::vector<bool> hidden;
    std::vector<double> expectedX; // for the visible ones, in order
};

// GoogleTest uses this to print the parameter; without it a failing case would be shown as raw
// bytes.
std::ostream &operator<<(std::ostream &out, const RowCase &row)
{
    return out << row.name;
}

class RowLayout : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(RowLayout, CentresTheVisibleSubviewsWithTheSpacing)
{
    const RowCase &c = GetParam();
    KTHorizUIView row;
    row.setWidth(c.rowWidth);
    std::vector<std::unique_ptr<QQuickItem>> subviews;
    for (size_t i = 0; i < c.widths.size(); ++i) {
        subviews.push_back(std::make_unique<QQuickItem>());
        subviews.back()->setWidth(c.widths[i]);
        subviews.back()->setY(7);
        // A hidden subview is added first and then removed, so the row has known it and must leave
        // it out of both the sum and the spacing.
        row.addSubview(subviews.back().get());
        if (c.hidden[i])
            row.removeSubview(subviews.back().get());
    }
    row.setSpacing(c.spacing);
    row.layoutSubviews();

    std::vector<double> placed;
    for (size_t i = 0; i < subviews.size(); ++i) {
        if (!c.hidden[i])
            placed.push_back(subviews[i]->x());
        EXPECT_EQ(subviews[i]->y(), 7) << "only x moves";
    }
    EXPECT_EQ(placed, c.expectedX);
    // The vector owns the subviews and the row is merely their parent item, so they are detached
    // before either goes away.
    for (auto &subview : subviews)
        subview->setParentItem(nullptr);
}

// The margin is half of what the visible widths and gaps leave over, rounded. In the first case
// 300 - (100 + 15 + 60) = 125, half is 62.5, so x starts at 63 and the second view stands at 63 +
// 100 + 15 = 178. In the negative case 100 - 121 = -21 gives -10.5, which becomes -11, and the
// second view stands at -11 + 60 + 5 = 54.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowLayout,
    ::testing::Values(RowCase{"TwoSubviewsHalfPointMarginRoundsUp", 300, 15, {100, 60}, {false, false}, {63, 178}},
                      RowCase{"SecondHiddenRecentresTheFirst", 300, 15, {100, 60}, {false, true}, {100}},
                      RowCase{"HiddenMiddleTakesNoRoom", 300, 10, {50, 999, 50}, {false, true, false}, {95, 155}},
                      RowCase{"FractionalWidthsTruncatedWhenSummed", 200, 0, {10.5, 10.5}, {false, false}, {88.5, 99.5}},
                      RowCase{"NegativeMarginRoundsAwayFromZero", 100, 5, {60, 56}, {false, false}, {-11, 54}},
                      RowCase{"AllHiddenMovesNothing", 100, 5, {40}, {true}, {}}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

TEST(RowLayout, ARemovedSubviewAddedAgainReturnsToItsPlaceInTheOrder)
{
    KTHorizUIView row;
    row.setWidth(300);
    row.setSpacing(15);
    QQuickItem first, second;
    first.setWidth(100);
    second.setWidth(60);
    row.addSubview(&first);
    row.addSubview(&second);
    row.removeSubview(&first);
    // No layout call is made here, so removing has to lay the row out by itself: (300 - 60) / 2 =
    // 120.
    EXPECT_EQ(second.x(), 120);
    row.addSubview(&first);
    EXPECT_TRUE(first.isVisible());
    // The first view is back in front of the second and not behind it, giving the same 63 and 178
    // as in the two-view case above.
    EXPECT_EQ(first.x(), 63);
    EXPECT_EQ(second.x(), 178);
    EXPECT_EQ(row.childItems().size(), 2) << "adding a present subview does not add it twice";
    first.setParentItem(nullptr);
    second.setParentItem(nullptr);
}

TEST(StyledViews, LabelDrawsItsTextInsideTheInsets)
{
    KTLabel label;
    label.setInsets(4);
    label.setHorizontalInsets(10);
    label.setBottomInset(6);
    // Later setters override part of the earlier one: left and right are 10, the top stays 4 and
    // the bottom is 6. This leaves a width of 200 - 20 = 180 and a height of 40 - 4 - 6 = 30.
    EXPECT_EQ(label.textRect(QRectF(0, 0, 200, 40)), QRectF(10, 4, 180, 30));
    // Resets top and bottom together, including the bottom inset set on its own before. The next
    // rectangle does not start at zero, which shows that insets are added to its origin: 5 + 10 =
    // 15.
    label.setVerticalInsets(0);
    EXPECT_EQ(label.textRect(QRectF(5, 5, 100, 20)), QRectF(15, 5, 80, 20));
}

TEST(StyledViews, ButtonRedrawsItsBorderOnlyWhenAValueChanges)
{
    KTButton button;
    QSignalSpy border(&button, &KTButton::borderChanged);
    button.setBorderWidth(2);
    button.setBorderWidth(2);
    button.setBorderColor(Qt::red);
    button.setBorderColor(Qt::red);
    // Four calls but two changes: setting the same width or colour again must stay silent.
    EXPECT_EQ(border.count(), 2);
    EXPECT_EQ(button.borderWidth(), 2.0f);
    EXPECT_EQ(button.borderColor(), QColor(Qt::red));
}

class StyledScene : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override { registerSampleView(); }
};

TEST_P(StyledScene, LayoutFileAndFacesFollowTheDevice)
{
    SceneCapture scene(galleryScene(), GetParam());
    ASSERT_TRUE(scene.isLoaded()) << scene.errors().toStdString();
    const bool tablet = GetParam() == SceneCapture::tabletSize;

    auto *sample = named<KTBaseView>(scene.root(), "sampleView");
    ASSERT_TRUE(sample);
    // The layout name is made of the class name and a device suffix, so a subclass picks up files
    // of its own without further code.
    EXPECT_EQ(sample->layoutName(), tablet ? QStringLiteral("KTSampleView_ipad") : QStringLiteral("KTSampleView_iphone"));
    ASSERT_TRUE(sample->view());
    EXPECT_EQ(sample->view()->objectName(), tablet ? QStringLiteral("tabletLayout") : QStringLiteral("phoneLayout"));
    EXPECT_EQ(sample->view()->size(), sample->size());

    // Family and weight are expected from the styling, the pixel size from the layout. Only the
    // title has a different size on the tablet.
    const struct {
        const char *item;
        QFont::Weight weight;
        int pixelSize;
    } faces[] = {
        {"title", QFont::Bold, tablet ? 28 : 20},
        {"badge", QFont::Black, 12},
        {"caption", QFont::Normal, 14},
        {"button", QFont::Bold, 13},
    };
    for (const auto &face : faces) {
        auto *item = named(sample->view(), face.item);
        ASSERT_TRUE(item) << face.item;
        const QFont font = item->property("font").value<QFont>();
        EXPECT_EQ(font.families(), QStringList{QStringLiteral("Inter")}) << face.item;
        EXPECT_EQ(font.weight(), face.weight) << face.item;
        EXPECT_EQ(font.pixelSize(), face.pixelSize) << face.item << ": the size stays the view's own";
    }
    auto *plate = named(sample->view(), "plate");
    ASSERT_TRUE(plate);
    EXPECT_FALSE(plate->property("font").isValid()) << "a view without text is left alone";

    auto *row = named<KTHorizUIView>(scene.root(), "row");
    ASSERT_TRUE(row);
    // 175 is the room both subviews and the gap take, and 115 is the first width plus the gap. A
    // row 300 wide would put them at 63 and 178.
    const double margin = std::round((row->width() - 175) * 0.5);
    EXPECT_EQ(row->childItems().at(0)->x(), margin);
    EXPECT_EQ(row->childItems().at(1)->x(), margin + 115);

    const QImage shot = scene.save(QStringLiteral("styled-views"));
    ASSERT_FALSE(shot.isNull()) << scene.pathFor(QStringLiteral("styled-views")).toStdString();
    EXPECT_EQ(shot.size(), GetParam());

    // The label's text starts after its 24-point left inset.
    auto *label = named<KTLabel>(scene.root(), "insetLabel");
    ASSERT_TRUE(label);
    // Scene coordinates serve directly as pixel positions because the picture was just found to
    // have the same size as the scene.
    const QRect area = label->mapRectToScene(QRectF(0, 0, label->width(), label->height())).toRect();
    int inMargin = 0;
    int inText = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Everything that is not pure white counts as ink, including the soft edges of
            // letters, so the label has to lie on a white background.
            const bool ink = shot.pixelColor(x, y) != QColor(Qt::white);
            (x < area.left() + 24 ? inMargin : inText) += ink;
        }
    }
    EXPECT_EQ(inMargin, 0);
    // Without this lower bound a label that draws nothing at all would also pass the check for an
    // empty margin.
    EXPECT_GT(inText, 100);
}

INSTANTIATE_TEST_SUITE_P(Devices, StyledScene, ::testing::Values(SceneCapture::phoneSize, SceneCapture::tabletSize),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return info.param == SceneCapture::tabletSize ? std::string("Tablet") : std::string("Phone");
                         });

class TextFieldScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerSampleView();
        scene = std::make_unique<SceneCapture>(galleryScene(), SceneCapture::phoneSize);
        ASSERT_TRUE(scene->isLoaded()) << scene->errors().toStdString();
    }

    // Key events are sent to the window, which hands them to the item with active focus, so a
    // field must be focused before anything is typed.
    QQuickItem *focusedField(const char *name)
    {
        auto *field = named(scene->root(), name);
        if (field)
            field->forceActiveFocus();
        return field;
    }

    QString textOf(QQuickItem *field) { return field->property("text").toString(); }

    void type(const char *keys)
    {
        for (const char *key = keys; *key; ++key)
            QTest::keyClick(scene->window(), *key);
    }

    std::unique_ptr<SceneCapture> scene;
};

TEST_F(TextFieldScene, TypedKeysAreFormattedAndTheRawEditNeverApplies)
{
    auto *phone = focusedField("phoneField");
    ASSERT_TRUE(phone);
    // The letter and the typed dash are dropped and the ten digits are regrouped as 3-3-4, with
    // the dashes supplied by the formatting.
    type("55512a3-4567");
    EXPECT_EQ(textOf(phone), QStringLiteral("555-123-4567"));
    QTest::keyClick(scene->window(), Qt::Key_9);
    EXPECT_EQ(textOf(phone), QStringLiteral("555-123-4567")) << "an eleventh digit is refused";
    QTest::keyClick(scene->window(), Qt::Key_Backspace);
    EXPECT_EQ(textOf(phone), QStringLiteral("555-123-456"));

    auto *expiry = focusedField("expiryField");
    ASSERT_TRUE(expiry);
    type("0417");
    EXPECT_EQ(textOf(expiry), QStringLiteral("04/17"));
    // Select "/17" to the end and delete it: the selection reaches past the digits.
    expiry->setProperty("cursorPosition", 2);
    // Selects positions 2 to 5 of "04/17", separator included. Deleting leaves "04", and the slash
    // is not put back while no digit follows it.
    QMetaObject::invokeMethod(expiry, "select", Q_ARG(int, 2), Q_ARG(int, 5));
    QTest::keyClick(scene->window(), Qt::Key_Delete);
    EXPECT_EQ(textOf(expiry), QStringLiteral("04"));

    QGuiApplication::clipboard()->setText(QStringLiteral("1299"));
    QTest::keyClick(scene->window(), Qt::Key_V, Qt::ControlModifier);
    // The field held "04" and has room for two more digits, so "12" is taken from the pasted
    // "1299" and the rest is dropped.
    EXPECT_EQ(textOf(expiry), QStringLiteral("04/12")) << "a paste is formatted as typing is";

    expiry->setProperty("text", QString());
    QInputMethodEvent composing(QStringLiteral("1"), {});
    // This event carries composing text but no commit string, so the field's text must still be
    // empty afterwards.
    QCoreApplication::sendEvent(expiry, &composing);
    EXPECT_EQ(textOf(expiry), QString()) << "text still being composed stays out";
    QInputMethodEvent committed;
    // A commit arrives as one edit and is accepted or refused as one. Typed keys are edits of
    // their own, which is why a letter between typed digits costs only itself.
    committed.setCommitString(QStringLiteral("12a"));
    QCoreApplication::sendEvent(expiry, &committed);
    EXPECT_EQ(textOf(expiry), QString()) << "a commit with a letter is refused whole";
    committed.setCommitString(QStringLiteral("123"));
    QCoreApplication::sendEvent(expiry, &committed);
    EXPECT_EQ(textOf(expiry), QStringLiteral("12/3"));
    scene->save(QStringLiteral("text-fields"));
}

TEST_F(TextFieldScene, FieldsTakeTheFormLook)
{
    auto *styling = KTTextField::of(named(scene->root(), "phoneField"));
    ASSERT_TRUE(styling);
    QQuickItem *field = styling->field();
    const QColor border = QColor::fromRgbF(191 / 255.0, 197 / 255.0, 204 / 255.0, 1);
    const QColor text = QColor::fromRgbF(101 / 255.0, 114 / 255.0, 131 / 255.0, 1);
    // The side padding of 15 is taken off twice, 288 - 30 = 258, while the height is left alone.
    // The padding properties below must agree with this rectangle.
    EXPECT_EQ(styling->textRectForBounds(QRectF(0, 0, 288, 44)), QRectF(15, 0, 258, 44));
    EXPECT_EQ(field->property("leftPadding").toReal(), 15);
    EXPECT_EQ(field->property("rightPadding").toReal(), 15);
    EXPECT_EQ(field->property("topPadding").toReal(), 0);

    auto *background = field->property("background").value<QObject *>();
    ASSERT_TRUE(background);
    auto *frame = background->property("border").value<QObject *>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->property("color").value<QColor>(), border) << "the style's own colour does not win";
    EXPECT_EQ(frame->property("width").toReal(), 1);
    EXPECT_EQ(background->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(field->property("color").value<QColor>(), text);
    EXPECT_EQ(field->property("placeholderTextColor").value<QColor>(), text);
    const QFont font = field->property("font").value<QFont>();
    EXPECT_EQ(font.families(), QStringList{QStringLiteral("Inter")});
    EXPECT_EQ(font.weight(), QFont::Light);
    EXPECT_EQ(font.pointSizeF(), 18);

    styling->setBorderColor(Qt::red);
    // Reads the frame object fetched earlier, so a new colour has to reach the existing border
    // without the background being replaced.
    EXPECT_EQ(frame->property("color").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(styling->borderColor(), QColor(Qt::red));
}

TEST_F(TextFieldScene, ACellFindsItsListView)
{
    auto *list = named(scene->root(), "list");
    ASSERT_TRUE(list);
    // Delegates hang under the list's content item by item parent only, not by object parent.
    const auto cells = list->property("contentItem").value<QQuickItem *>()->childItems();
    // The search goes through child items directly, since a lookup by object parent would miss the
    // delegates.
    const auto found = std::find_if(cells.cbegin(), cells.cend(),
                                    [](QQuickItem *item) { return item->objectName() == QStringLiteral("cell1"); });
    QQuickItem *cell = found == cells.cend() ? nullptr : *found;
    ASSERT_TRUE(cell);
    EXPECT_EQ(KTTableViewCellExtras::tableView(cell), list);
    // The search starts above the given item, so a list does not count as its own table view.
    EXPECT_EQ(KTTableViewCellExtras::tableView(list), nullptr) << "a view outside any list has none";
}
}

#include "test_styled_views.moc"
