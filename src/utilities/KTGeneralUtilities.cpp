/*
 * Supplies fixed colours, the keyboard height, and conversions between the server's date text,
 * QDateTime and QVariant. The height overloads that take a notification meet in the one with a
 * view, which falls back to the standard height for the idiom. Reading a date runs in a fixed
 * order: the shape check, then the digits, then the calendar and clock check. Nothing is
 * remembered between calls.
 */
#include "KTGeneralUtilities.h"

#include "KTCoordinateSpace.h"
#include "platform/KTIdiom.h"
#include "platform/KTKeyboard.h"
#include "platform/KTNotificationCenter.h"

#include <string_view>

namespace {
constexpr float kPhoneKeyboardHeight = 216;
constexpr float kTabletKeyboardHeight = 351;

// The one accepted shape: 'd' stands for an ASCII digit, anything else for itself.
constexpr std::u16string_view kDateShape = u"dddd-dd-ddTdd:dd:dd";
const QString kDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

// Judges the shape alone: "2024-02-30T10:00:00" passes here and is refused later as an impossible
// date.
bool hasDateShape(const QString &text)
{
    // Equal lengths keep text.at(i) in range in the loop below.
    if (size_t(text.size()) != kDateShape.size())
        return false;
    for (size_t i = 0; i < kDateShape.size(); ++i) {
        const char16_t unit = text.at(qsizetype(i)).unicode();
        const bool matches = kDateShape[i] == u'd' ? unit >= u'0' && unit <= u'9' : unit == kDateShape[i];
        if (!matches)
            return false;
    }
    return true;
}

// Needs ASCII digits in the whole range, so hasDateShape must have accepted the text first. For
// "2024" the value grows 2, 20, 202, 2024; with four digits at most it cannot overflow.
int number(const QString &text, qsizetype from, qsizetype length)
{
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i)
        value = value * 10 + (text.at(i).unicode() - u'0');
    return value;
}
}

QColor KTGeneralUtilities::blueColor()
{
    return QColor(49, 129, 218);
}

QColor KTGeneralUtilities::lightGreyColor()
{
    return QColor(194, 194, 194);
}

QColor KTGeneralUtilities::textColor()
{
    return QColor(0x1f, 0x29, 0x33);
}

QColor KTGeneralUtilities::secondaryTextColor()
{
    return QColor(0x52, 0x60, 0x6d);
}

QColor KTGeneralUtilities::dividerColor()
{
    return QColor(0xe4, 0xe7, 0xeb);
}

QColor KTGeneralUtilities::errorColor()
{
    return QColor(0xc6, 0x28, 0x28);
}

QColor KTGeneralUtilities::fieldTextColor()
{
    return QColor(101, 114, 131);
}

QColor KTGeneralUtilities::fieldBorderColor()
{
    return QColor(191, 197, 204);
}

float KTGeneralUtilities::keyboardHeight()
{
    return KTDeviceIdiom::current() == KTIdiom::Tablet ? kTabletKeyboardHeight : kPhoneKeyboardHeight;
}

float KTGeneralUtilities::keyboardHeight(const KTNotification *notification)
{
    return keyboardHeight(notification, nullptr);
}

float KTGeneralUtilities::keyboardHeight(const KTNotification *notification, const KTCoordinateSpace *view)
{
    if (!notification)
        return keyboardHeight();
    // A missing entry, or one that is no rectangle, reads as the zero rectangle.
    QRectF frame = notification->userInfo.value(KTKeyboard::frameEndUserInfoKey).toRectF();
    if (view)
        frame = view->convertRectFromWindow(frame);
    return float(frame.height());
}

std::optional<QDateTime> KTGeneralUtilities::stringToDate(const QString &text)
{
    // Checked by hand: QDateTime::fromString accepts forms the server never sends.
    if (!hasDateShape(text))
        return std::nullopt;
    // The offsets step over the separators: in "2024-06-11T09:30:05" the month starts at 5, the
    // day at 8 and the hour at 11.
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2));
    // The digits may still name no real moment, such as month 13, hour 24 or second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDateTime> KTGeneralUtilities::stringToDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return stringToDate(*text);
}

QString KTGeneralUtilities::dateToString(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // The text carries no zone, so the shift to UTC must come first: 12:00 at +02:00 is written as
    // 10:00:00.
    return date.toUTC().toString(kDateFormat);
}

QVariant KTGeneralUtilities::formatValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant::fromValue(nullptr);
    return value;
}

// Only an absent text becomes null; a present empty text is sent as an empty text.
QVariant KTGeneralUtilities::formatValue(const std::optional<QString> &value)
{
    if (!value)
        return QVariant::fromValue(nullptr);
    return *value;
}

QVariant KTGeneralUtilities::formatValue(const QString &value)
{
    return value;
}
