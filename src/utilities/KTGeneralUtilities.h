#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

struct KTNotification;
class KTCoordinateSpace;

// The application's shared helpers: the house colours, the keyboard's height, the server's date
// form and the values of dictionaries sent to the server.
class KTGeneralUtilities
{
public:
    static QColor blueColor();      // rgb(49, 129, 218): actions, selection, the current step
    static QColor lightGreyColor(); // rgb(194, 194, 194): steps not reached, disabled controls
    // The neutrals and the one error red that every screen draws with, in QML (KTTheme) and C++.
    static QColor textColor();          // #1f2933, body text
    static QColor secondaryTextColor(); // #52606d
    static QColor dividerColor();       // #e4e7eb
    static QColor errorColor();         // #c62828
    static QColor fieldTextColor();     // rgb(101, 114, 131), the text of form fields
    static QColor fieldBorderColor();   // rgb(191, 197, 204)

    // The standard keyboard's height for the device idiom: 351 on a tablet, otherwise 216.
    static float keyboardHeight();
    // The height of the keyboard's final frame carried by a keyboard notification (0 when the
    // notification has no frame); the standard height when there is no notification.
    static float keyboardHeight(const KTNotification *notification);
    // As above, with the frame taken from window coordinates into the view's own first.
    static float keyboardHeight(const KTNotification *notification, const KTCoordinateSpace *view);

    // Reads the server's date form "yyyy-MM-ddTHH:mm:ss", always in UTC; nothing for any
    // other text (no fraction, no zone, no blanks) or an impossible date.
    static std::optional<QDateTime> stringToDate(const QString &text);
    static std::optional<QDateTime> stringToDate(const std::optional<QString> &text);
    // Writes the server's date form in UTC, in whole seconds; empty for an invalid date.
    static QString dateToString(const QDateTime &date);

    // The value as it goes into a dictionary for the server: missing values become an explicit
    // null (a QVariant holding nullptr), which JSON and CBOR both write as null, whereas an
    // invalid QVariant becomes "undefined" in CBOR.
    static QVariant formatValue(const QVariant &value);
    static QVariant formatValue(const std::optional<QString> &value);
    // A present text, so that passing a QString does not have to pick between the two above.
    static QVariant formatValue(const QString &value);
};
