/*
 * Runs the general utilities through tables of inputs: colours, keyboard heights, server dates,
 * and values on their way into JSON. Most loops open a SCOPED_TRACE so that a failure tells its
 * row. The device idiom, the TZ variable and the keyboard frame are shared by the whole process,
 * so the fixtures that change them restore or reset them in TearDown, and a new test that touches
 * them needs the same care. One date table serves two tests in different time zones, which must
 * give the same results. The last fixture follows a frame from the setter through the notification
 * centre to an observer.
 */
#include "utilities/KTCoordinateSpace.h"
#include "utilities/KTDeviceExtras.h"
#include "utilities/KTGeneralUtilities.h"
#include "platform/KTIdiom.h"
#include "platform/KTKeyboard.h"
#include "platform/KTNotificationCenter.h"

#include <QCborValue>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

using namespace Qt::StringLiterals;

// Lives in the global namespace beside QString, because GoogleTest finds it by argument-dependent
// lookup. Without it a failure would print the text as a list of characters.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {
using Utils = KTGeneralUtilities;

TEST(BrandColours, HaveTheirEightBitValues)
{
    const struct {
        QColor colour;
        int red, green, blue;
    } cases[] = {{Utils::blueColor(), 49, 129, 218}, {Utils::lightGreyColor(), 194, 194, 194}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString());
        EXPECT_EQ(c.colour.red(), c.red);
        EXPECT_EQ(c.colour.green(), c.green);
        EXPECT_EQ(c.colour.blue(), c.blue);
        EXPECT_EQ(c.colour.alpha(), 255);
    }
}

// The idiom is process-wide: every test that changes it puts back the unfixed one.
class WithIdiom : public ::testing::Test
{
protected:
    void TearDown() override { KTDeviceIdiom::set(KTIdiom::Unspecified); }
};

// Takes window rectangles into a view drawn at twice the size, away from the window's corner.
class DoubleScaleView : public KTCoordinateSpace
{
public:
    // Doubles sizes and shifts the origin: the window frame (0, 352, 320, 216) becomes (-40, 640,
    // 640, 432). The shift shows up in the position only, so a height read from the converted
    // rectangle is 432.
    QRectF convertRectFromWindow(const QRectF &rect) const override
    {
        return {rect.x() * 2 - 40, rect.y() * 2 - 64, rect.width() * 2, rect.height() * 2};
    }
};

TEST_F(WithIdiom, StandardKeyboardHeightFollowsTheIdiom)
{
    // An unspecified idiom counts as a phone: 216 points, not a tablet.
    const struct {
        KTIdiom idiom;
        float height;
        bool tablet;
    } cases[] = {{KTIdiom::Unspecified, 216, false}, {KTIdiom::Phone, 216, false}, {KTIdiom::Tablet, 351, true}};
    const DoubleScaleView view;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.idiom));
        KTDeviceIdiom::set(c.idiom);
        EXPECT_EQ(Utils::keyboardHeight(), c.height);
        EXPECT_EQ(Utils::keyboardHeight(nullptr), c.height);
        // The standard height is not converted: with the doubling view it stays 216 or 351.
        EXPECT_EQ(Utils::keyboardHeight(nullptr, &view), c.height);
        EXPECT_EQ(KTDeviceExtras::isDeviceAniPad(), c.tablet);
    }
}

TEST_F(WithIdiom, KeyboardHeightComesFromTheNotificationsFrame)
{
    // On a tablet, so that falling back to the standard height (351) cannot pass for a result.
    KTDeviceIdiom::set(KTIdiom::Tablet);
    const QRectF frame(0, 352, 320, 216);
    const DoubleScaleView view;
    // A notification without a usable frame gives 0 and not the standard height, which is kept for
    // calls without a notification. A rectangle written as text counts as no frame.
    const struct {
        const char *name;
        QVariantMap userInfo;
        const KTCoordinateSpace *view;
        float height;
    } cases[] = {
        {"window coordinates", {{KTKeyboard::frameEndUserInfoKey, frame}}, nullptr, 216},
        {"view at twice the size", {{KTKeyboard::frameEndUserInfoKey, frame}}, &view, 432},
        {"no frame", {}, nullptr, 0},
        {"no frame, with a view", {}, &view, 0},
        {"frame that is not a rectangle", {{KTKeyboard::frameEndUserInfoKey, u"0,352,320,216"_s}}, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KTNotification notification{KTKeyboard::willShowNotification, nullptr, c.userInfo};
        EXPECT_EQ(Utils::keyboardHeight(&notification, c.view), c.height);
        // Leaving the view out must equal passing a null one, so only the rows without a view can
        // be repeated this way.
        if (!c.view) {
            EXPECT_EQ(Utils::keyboardHeight(&notification), c.height);
        }
    }
}

qint64 msecs(qint64 secondsSinceEpoch)
{
    return secondsSinceEpoch * 1000;
}

// One text and the instant it stands for in UTC; no instant means that the text must be refused.
struct DateCase {
    QString text;
    std::optional<qint64> secondsSinceEpoch;
};

// Expected instants are plain epoch seconds, worked out apart from Qt.
const DateCase kDateCases[] = {
    {u"2014-06-01T12:34:56"_s, 1401626096},
    {u"2014-12-31T23:59:59"_s, 1420070399},
    {u"2008-12-29T00:00:00"_s, 1230508800}, // already in week 1 of 2009
    {u"2000-02-29T00:00:00"_s, 951782400},
    {u"1970-01-01T00:00:00"_s, 0},
    {u""_s, std::nullopt},
    {u"2014-06-01"_s, std::nullopt},
    {u"2014-06-01T12:34"_s, std::nullopt},
    {u"2014-06-01T12:34:56.123"_s, std::nullopt},
    {u"2014-06-01T12:34:56Z"_s, std::nullopt},
    {u"2014-06-01T12:34:56+01:00"_s, std::nullopt},
    {u"2014-06-01T12:34:56 "_s, std::nullopt},
    {u" 2014-06-01T12:34:56"_s, std::nullopt},
    {u"2014-06-01T12:34:56\n"_s, std::nullopt},
    {u"2014-06-01 12:34:56"_s, std::nullopt},
    {u"2014-06-01t12:34:56"_s, std::nullopt},
    {u"2014-6-01T12:34:56"_s, std::nullopt},
    {u"+014-06-01T12:34:56"_s, std::nullopt},
    {u"2014-02-30T00:00:00"_s, std::nullopt},
    {u"2013-02-29T00:00:00"_s, std::nullopt},
    {u"2014-13-01T00:00:00"_s, std::nullopt},
    {u"2014-06-00T00:00:00"_s, std::nullopt},
    {u"2014-06-01T25:00:00"_s, std::nullopt},
    {u"2014-06-01T24:00:00"_s, std::nullopt},
    {u"2014-06-01T12:60:00"_s, std::nullopt},
    {u"2014-06-01T12:34:60"_s, std::nullopt},
    {u"\u0662\u0660\u0661\u0664-06-01T12:34:56"_s, std::nullopt}, // Arabic-Indic digits
    {u"\uFF12\uFF10\uFF11\uFF14-06-01T12:34:56"_s, std::nullopt}, // full-width digits
};

// Reads each row, then writes the accepted ones back. The result may not depend on the local zone,
// which is why InLosAngeles calls it again.
void expectServerDates()
{
    for (const DateCase &c : kDateCases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto date = Utils::stringToDate(c.text);
        // Has to be an ASSERT, since both optionals are dereferenced further down. It leaves this
        // function only: the remaining rows are dropped, but the calling test goes on.
        ASSERT_EQ(date.has_value(), c.secondsSinceEpoch.has_value());
        // The overload for optional text must agree on refused rows too, where both sides are
        // empty.
        EXPECT_EQ(Utils::stringToDate(std::optional<QString>(c.text)), date);
        if (!date)
            continue;
        EXPECT_EQ(date->toMSecsSinceEpoch(), msecs(*c.secondsSinceEpoch));
        EXPECT_EQ(date->timeSpec(), Qt::UTC);
        // Writing gives back the very text that was read, so for accepted rows the two functions
        // are each other's inverse.
        EXPECT_EQ(Utils::dateToString(*date), c.text);
    }
    EXPECT_EQ(Utils::stringToDate(std::optional<QString>()), std::nullopt);
}

TEST(ServerDates, ReadExactlyTheServerForm)
{
    expectServerDates();
}

TEST(ServerDates, WriteTheUtcCalendarDateInWholeSeconds)
{
    const qint64 yearEnd = 1420070399; // 2014-12-31T23:59:59Z
    // All but the last two rows lie within the same second, so they share one text whatever their
    // time spec. At the offset of -8 hours the clock shows 15:59:59, yet 23:59:59 is written. An
    // invalid date gives the empty text, which stringToDate refuses in turn.
    const struct {
        const char *name;
        QDateTime date;
        QString expected;
    } cases[] = {
        {"UTC", QDateTime::fromSecsSinceEpoch(yearEnd, Qt::UTC), u"2014-12-31T23:59:59"_s},
        {"local time, already 2015 here", QDateTime::fromSecsSinceEpoch(yearEnd), u"2014-12-31T23:59:59"_s},
        {"fixed offset", QDateTime::fromSecsSinceEpoch(yearEnd, Qt::OffsetFromUTC, -8 * 3600),
         u"2014-12-31T23:59:59"_s},
        {"milliseconds are dropped, not rounded", QDateTime::fromMSecsSinceEpoch(msecs(yearEnd) + 999, Qt::UTC),
         u"2014-12-31T23:59:59"_s},
        {"week-year differs from the year", QDateTime::fromSecsSinceEpoch(1230508800, Qt::UTC),
         u"2008-12-29T00:00:00"_s},
        {"invalid", QDateTime(), u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::dateToString(c.date), c.expected);
    }
}

TEST(ServerDates, RoundTripKeepsTheInstantToTheSecond)
{
    // These dates are built in local time, so each trip also crosses the zone offset. The last
    // value lies beyond 2147483647 seconds, the limit of a signed 32-bit count.
    for (qint64 ms : {qint64(0), qint64(1401626096123), qint64(1420070399999), qint64(2147483648500)}) {
        SCOPED_TRACE(ms);
        const auto back = Utils::stringToDate(Utils::dateToString(QDateTime::fromMSecsSinceEpoch(ms)));
        ASSERT_TRUE(back.has_value());
        // The text carries no fraction: 1401626096123 comes back as 1401626096000. The remainder
        // works as a floor here because no value in the list is negative.
        EXPECT_EQ(back->toMSecsSinceEpoch(), ms - ms % 1000);
    }
}

// Runs in a zone west of UTC (the test main runs east of it), then puts the zone back.
class InLosAngeles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedZone = qgetenv("TZ");
        qputenv("TZ", "America/Los_Angeles");
        // Changing the variable is not enough: tzset makes the C library read it again.
        tzset();
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so the zone does not leak
    // into later tests.
    void TearDown() override
    {
        qputenv("TZ", savedZone);
        tzset();
    }

private:
    QByteArray savedZone;
};

TEST_F(InLosAngeles, ServerDatesIgnoreTheLocalZone)
{
    // Proves that the switch of zone took effect; otherwise the checks below could pass in some
    // other zone and show nothing. June has daylight time, hence -7 hours.
    ASSERT_EQ(QDateTime(QDate(2014, 6, 1), QTime(12, 0)).offsetFromUtc(), -7 * 3600);
    expectServerDates();
    // December has standard time, -8 hours: 15:59:59 local is 23:59:59 UTC.
    EXPECT_EQ(Utils::dateToString(QDateTime(QDate(2014, 12, 31), QTime(15, 59, 59))), u"2014-12-31T23:59:59"_s);
}

TEST(FormatValue, MissingValuesBecomeAnExplicitNull)
{
    // Zero-length text and absent text must stay apart: the first remains a string, the second
    // turns into null.
    const struct {
        const char *name;
        QVariant formatted;
        QJsonValue json;
    } cases[] = {
        {"invalid", Utils::formatValue(QVariant()), QJsonValue::Null},
        {"null pointer", Utils::formatValue(QVariant::fromValue(nullptr)), QJsonValue::Null},
        {"no text", Utils::formatValue(std::optional<QString>()), QJsonValue::Null},
        {"integer", Utils::formatValue(QVariant(42)), QJsonValue(42)},
        {"fraction", Utils::formatValue(QVariant(2.5)), QJsonValue(2.5)},
        {"empty text is still text", Utils::formatValue(std::optional<QString>(u""_s)), QJsonValue(u""_s)},
        {"text", Utils::formatValue(u"sous-vide"_s), QJsonValue(u"sous-vide"_s)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject object = QJsonObject::fromVariantMap({{u"key"_s, c.formatted}});
        // A null must be stored under its key and not dropped, so the key's presence is checked
        // before its value.
        ASSERT_TRUE(object.contains(u"key"_s));
        EXPECT_EQ(object.value(u"key"_s), c.json);
        // CBOR tells null from undefined, and an invalid QVariant would become undefined.
        EXPECT_EQ(QCborValue::fromVariant(c.formatted).isNull(), c.json.isNull());
    }
}

// Records the keyboard notifications, and the frame as an observer reads it back.
class KeyboardNotifications : public ::testing::Test
{
protected:
    // One notification as received: the frame it carries, the frame KTKeyboard reports at that
    // moment, and the height worked out from the notification.
    struct Posted {
        QString name;
        QRectF frame;
        QRectF frameSeenByObserver;
        float height;
    };

    void SetUp() override
    {
        for (const QString &name : {KTKeyboard::willShowNotification, KTKeyboard::willHideNotification}) {
            // The fixture itself is the observer key, which lets TearDown remove both
            // registrations with one call. The callback captures the fixture, so it must not stay
            // registered after the test.
            KTNotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const KTNotification &n) {
                posted.append({n.name, n.userInfo.value(KTKeyboard::frameEndUserInfoKey).toRectF(),
                               KTKeyboard::frame(), Utils::keyboardHeight(&n)});
            });
        }
    }
    void TearDown() override
    {
        // Unregisters before the frame is reset, so that the reset does not call back into this
        // fixture.
        KTNotificationCenter::defaultCenter().removeObserver(this);
        KTKeyboard::setFrame({});
    }

    QList<Posted> posted;
};

TEST_F(KeyboardNotifications, EachChangeOfFramePostsShowOrHide)
{
    const QRectF phone(0, 352, 320, 216);
    const QRectF tablet(0, 417, 1024, 351);
    // The steps depend on their order, since each is compared with the frame left by the one
    // before. Setting an equal frame posts nothing. The last step posts a hide although the
    // keyboard is already hidden, because a rectangle of zero height at y 568 still differs from
    // the empty one.
    const struct {
        QRectF frame;
        std::optional<QString> posts;
    } steps[] = {
        {phone, KTKeyboard::willShowNotification},
        {phone, std::nullopt},
        {tablet, KTKeyboard::willShowNotification},
        {QRectF(), KTKeyboard::willHideNotification},
        {QRectF(), std::nullopt},
        {QRectF(0, 568, 320, 0), KTKeyboard::willHideNotification},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(::testing::PrintToString(step.posts));
        // Forgets the earlier steps, so that the count below is this step's alone.
        posted.clear();
        KTKeyboard::setFrame(step.frame);
        EXPECT_EQ(KTKeyboard::frame(), step.frame);
        if (!step.posts) {
            EXPECT_TRUE(posted.isEmpty());
            continue;
        }
        // Guards the accesses to posted[0]; two notifications for one change would fail here as
        // well.
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted[0].name, *step.posts);
        EXPECT_EQ(posted[0].frame, step.frame);
        // The new frame must be in place before observers are told, or they would read the old one
        // here.
        EXPECT_EQ(posted[0].frameSeenByObserver, step.frame);
        EXPECT_EQ(posted[0].height, float(step.frame.height()));
    }
}
}
