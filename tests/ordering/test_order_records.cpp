/*
 * Checks how discounts, delivery windows and line items hold their values, and how the first two
 * read and write dictionaries. Each reading case fills a record, applies a second body and
 * compares all fields at once with the filled state plus the changes the case names. This shows
 * both what a key does and that the other fields stay untouched. Writing is compared as compact
 * JSON text, and a window is also read back from its own output.
 */
#include "account/KTDeliveryWindow.h"
#include "account/KTDiscount.h"
#include "ordering/KTLineItem.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {
QVariantMap parsed(const QByteArray &json)
{
    QJsonParseError error;
    // A failed expectation does not stop the helper; it goes on and returns an empty map. The
    // message is cut because some bodies are a million characters long.
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A typo in a case would otherwise pass as an empty body.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.left(120).constData();
    return document.object().toVariantMap();
}

QByteArray compactJson(const QVariantMap &dictionary)
{
    // QJsonObject keeps its keys sorted, so the text is the same each time and can be compared as
    // a whole.
    return QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact);
}

// A text of a million characters: long values must come through whole.
const QString kLongText(1'000'000, QLatin1Char('x'));
// The text wrapped in quotes is already valid JSON, since x needs no escaping.
const QByteArray kLongJsonText = '"' + kLongText.toLatin1() + '"';

// Makes a missing text (nil) look different from an empty one (""), a difference several cases
// depend on. Above 40 characters only the start is shown, so a failure with the long text stays
// readable.
std::string shown(const std::optional<QString> &text)
{
    if (!text)
        return "nil";
    return '"' + text->left(40).toStdString() + (text->size() > 40 ? "...\"" : "\"");
}

// Every field of a record at once, so that a case states all it expects and a swapped key shows.
struct DiscountState {
    // The defaults are the state after every key was null: both numbers 0 and, below, no texts.
    qint32 amount = 0, type = 0;
    std::optional<QString> code, name, uuid;
    bool operator==(const DiscountState &) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print both states when a comparison
// fails.
void PrintTo(const DiscountState &state, std::ostream *out)
{
    *out << "{amount " << state.amount << ", type " << state.type << ", code " << shown(state.code) << ", name "
         << shown(state.name) << ", uuid " << shown(state.uuid) << '}';
}

DiscountState stateOf(const KTDiscount &discount)
{
    // The values are matched to the fields by position, so this order must follow the declaration;
    // exchanging code and name would still compile.
    return {discount.amount(), discount.type(), discount.code(), discount.name(), discount.uuid()};
}

const QByteArray kFilledDiscount =
    R"({"amount": 500, "code": "SPRING", "name": "Spring sale", "uuid": "disc-1", "type": {"id": 2}})";

// Must agree with kFilledDiscount above. The type is the plain number 2 here, although the JSON
// wraps it in an object with an id.
const DiscountState kFilledDiscountState{500, 2, QStringLiteral("SPRING"), QStringLiteral("Spring sale"),
                                         QStringLiteral("disc-1")};

// Each case applies its body to a discount already read from kFilledDiscount, so every case
// is also a second call that must merge with the first.
struct DiscountCase {
    QByteArray json;
    // Edits a copy of the filled state into the expected one; fields it does not touch are thereby
    // expected to keep their filled values.
    std::function<void(DiscountState &)> change;
};

// For {"code": "AUTUMN"} the expected state is 500, 2, AUTUMN, Spring sale, disc-1: one field
// changed, four kept.
void checkDiscountCases(const std::vector<DiscountCase> &cases)
{
    for (const DiscountCase &c : cases) {
        // Names the body in the failure message, as the comparison below is the same line for
        // every case.
        SCOPED_TRACE(c.json.left(120).constData());
        // A new record per case, so that no case depends on the ones before it.
        KTDiscount discount;
        discount.fromDictionary(parsed(kFilledDiscount));
        DiscountState expected = kFilledDiscountState;
        c.change(expected);

        discount.fromDictionary(parsed(c.json));

        EXPECT_EQ(stateOf(discount), expected);
    }
}

struct WindowState {
    std::optional<QString> ID, name, desc, notes, timezone;
    // cutoff starts at 0 here, as in a new window, and not at the -12 that a null cutoff leaves
    // behind.
    float start = 0, end = 0, cutoff = 0, utcStart = 0, utcEnd = 0, utcCutoff = 0;
    // Floats are compared exactly, which works because the test values have exact binary forms,
    // such as 20.5 and -6.25.
    bool operator==(const WindowState &) const = default;
};

void PrintTo(const WindowState &state, std::ostream *out)
{
    *out << "{id " << shown(state.ID) << ", name " << shown(state.name) << ", desc " << shown(state.desc)
         << ", notes " << shown(state.notes) << ", timezone " << shown(state.timezone) << ", start " << state.start
         << ", end " << state.end << ", cutoff " << state.cutoff << ", utc " << state.utcStart << '/'
         << state.utcEnd << '/' << state.utcCutoff << '}';
}

WindowState stateOf(const KTDeliveryWindow &window)
{
    // Also matched by position: five texts, then six numbers. A swap within either group would
    // compile, but the filled window would reveal it since all its values differ.
    return {window.ID(),    window.name(), window.desc(),   window.notes(),     window.timezone(),
            window.start(), window.end(),  window.cutoff(), window.utc_start(), window.utc_end(),
            window.utc_cutoff()};
}

// Every number different and exact in float, so that the JSON text below is exact too.
const QByteArray kFilledWindow = R"({"id": "win-7", "name": "Tuesday evening", "description": "5 to 8 pm",
    "notes": "Ring twice", "timezone": "America/Toronto", "start": 17, "end": 20.5, "cutoff": -6.25,
    "utc_start": 21.75, "utc_end": 0.5, "utc_cutoff": 15.5})";

// The same values as in kFilledWindow, in the order of the fields in WindowState and not of the
// keys in the JSON.
const WindowState kFilledWindowState{QStringLiteral("win-7"),
                                     QStringLiteral("Tuesday evening"),
                                     QStringLiteral("5 to 8 pm"),
                                     QStringLiteral("Ring twice"),
                                     QStringLiteral("America/Toronto"),
                                     17,
                                     20.5,
                                     -6.25,
                                     21.75,
                                     0.5,
                                     15.5};

struct WindowCase {
    QByteArray json;
    std::function<void(WindowState &)> change;
};

// Works like the discount check: fill, apply the case's body as a second read, then compare every
// field.
void checkWindowCases(const std::vector<WindowCase> &cases)
{
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.json.left(120).constData());
        KTDeliveryWindow window;
        window.fromDictionary(parsed(kFilledWindow));
        WindowState expected = kFilledWindowState;
        c.change(expected);

        window.fromDictionary(parsed(c.json));

        EXPECT_EQ(stateOf(window), expected);
    }
}
}

TEST(DiscountDictionary, ReadsPresentKeysClearsNullsAndKeepsMissingOnes)
{
    // A missing key keeps the old value, null clears it, and an empty text is stored as an empty
    // text and not as nil. Both ends of the int32 range are accepted; the lower one is written as
    // -2147483647 - 1 because 2147483648 does not fit an int.
    checkDiscountCases({
        {"{}", [](DiscountState &) {}},
        {R"({"type": {"id": 1, "name": "Percentage"}, "amount": 15})",
         [](DiscountState &s) {
             // Only the id is taken from the type object. Its name, Percentage, must not end up in
             // the discount's own name, which stays Spring sale.
             s.type = 1;
             s.amount = 15;
         }},
        {R"({"code": "AUTUMN"})", [](DiscountState &s) { s.code = QStringLiteral("AUTUMN"); }},
        {R"({"code": ""})", [](DiscountState &s) { s.code = QString(); }},
        {R"({"type": null})", [](DiscountState &s) { s.type = 0; }},
        {R"({"type": {"id": null}})", [](DiscountState &s) { s.type = 0; }},
        {R"({"amount": null, "code": null, "name": null, "uuid": null, "type": null})",
         [](DiscountState &s) { s = DiscountState(); }},
        // Whole numbers in other forms the server may use.
        {R"({"amount": "750", "type": {"id": "1"}})",
         [](DiscountState &s) {
             s.amount = 750;
             s.type = 1;
         }},
        {R"({"amount": 250.0})", [](DiscountState &s) { s.amount = 250; }},
        {R"({"amount": 2147483647})", [](DiscountState &s) { s.amount = 2147483647; }},
        {R"({"amount": -2147483648})", [](DiscountState &s) { s.amount = -2147483647 - 1; }},
        {R"({"name": )" + kLongJsonText + '}', [](DiscountState &s) { s.name = kLongText; }},
        // A code sent as a number is read as its text.
        {R"({"code": 123})", [](DiscountState &s) { s.code = QStringLiteral("123"); }},
    });
}

TEST(DiscountDictionary, UnreadableValuesClearLikeNull)
{
    // Clearing touches the one field only: after {"amount": [500]} the discount still has type 2,
    // SPRING, Spring sale and disc-1.
    const auto amountCleared = [](DiscountState &s) { s.amount = 0; };
    const auto typeCleared = [](DiscountState &s) { s.type = 0; };
    // The old value must not survive an unreadable one. "inf" and "nan" are listed because Qt's
    // text-to-number conversion accepts them. The id 4294967298 is 2^32 + 2, so cutting it to 32
    // bits would give a plausible 2 instead of the expected 0. Keys the record does not know
    // change nothing, even if a known key sits inside them.
    checkDiscountCases({
        {R"({"amount": [500]})", amountCleared},
        {R"({"amount": {"value": 500}})", amountCleared},
        {R"({"amount": true})", amountCleared},
        {R"({"amount": "12abc"})", amountCleared},
        {R"({"amount": ""})", amountCleared},
        {R"({"amount": "inf"})", amountCleared},
        {R"({"amount": "nan"})", amountCleared},
        {R"({"amount": 12.5})", amountCleared},
        // Out of int32 range is unreadable, not clamped.
        {R"({"amount": 2147483648})", amountCleared},
        {R"({"amount": -2147483649})", amountCleared},
        {R"({"amount": "99999999999"})", amountCleared},
        {R"({"amount": 1e300})", amountCleared},
        {R"({"amount": 123456789012345678901234567890})", amountCleared},
        {R"({"type": 2})", typeCleared},
        {R"({"type": "2"})", typeCleared},
        {R"({"type": [{"id": 2}]})", typeCleared},
        {R"({"type": {}})", typeCleared},
        {R"({"type": {"id": {"id": 2}}})", typeCleared},
        {R"({"type": {"id": [null]}})", typeCleared},
        {R"({"type": {"id": 2.5}})", typeCleared},
        {R"({"type": {"id": 4294967298}})", typeCleared},
        // Booleans, lists and dictionaries are not text.
        {R"({"name": false})", [](DiscountState &s) { s.name.reset(); }},
        {R"({"uuid": ["disc-1"]})", [](DiscountState &s) { s.uuid.reset(); }},
        {R"({"code": {"text": null}})", [](DiscountState &s) { s.code.reset(); }},
        {R"({"__type__": "Order", "discount": {"amount": 1}, "extra": [1, {"a": null}]})", [](DiscountState &) {}},
    });
}

TEST(DiscountDictionary, SendsSixEntriesWithAPlainTypeAndJsonNulls)
{
    KTDiscount discount;
    // A new discount sends all of its entries, with null for missing texts, so the receiver sees
    // the key in either case.
    EXPECT_EQ(compactJson(discount.toDictionary()),
              R"({"__type__":"Discount","amount":0,"code":null,"name":null,"type":0,"uuid":null})");

    discount.fromDictionary(parsed(kFilledDiscount));
    // The type goes out as the plain number 2 but is read only from an object with an id, so this
    // output cannot simply be read back: the type would become 0.
    EXPECT_EQ(compactJson(discount.toDictionary()),
              R"({"__type__":"Discount","amount":500,"code":"SPRING","name":"Spring sale","type":2,"uuid":"disc-1"})");
}

TEST(DeliveryWindowDictionary, ReadsPresentKeysClearsNullsAndKeepsMissingOnes)
{
    // Numbers are also accepted as text, such as "13.5", and the number 42 as an id becomes the
    // text "42". The JSON key description fills the field desc.
    checkWindowCases({
        {"{}", [](WindowState &) {}},
        {R"({"name": "Wednesday"})", [](WindowState &s) { s.name = QStringLiteral("Wednesday"); }},
        // The local cutoff falls back to -12, the UTC one to 0 like every other number.
        {R"({"cutoff": null})", [](WindowState &s) { s.cutoff = -12; }},
        {R"({"utc_cutoff": null})", [](WindowState &s) { s.utcCutoff = 0; }},
        {R"({"id": null, "name": null, "description": null, "notes": null, "timezone": null, "start": null,
             "end": null, "cutoff": null, "utc_start": null, "utc_end": null, "utc_cutoff": null})",
         [](WindowState &s) {
             s = WindowState();
             // Needed after the reset above, because WindowState starts with cutoff 0 while a null
             // cutoff reads as -12.
             s.cutoff = -12;
         }},
        {R"({"start": 9, "end": 11.75, "utc_start": "13.5", "cutoff": "-2"})",
         [](WindowState &s) {
             s.start = 9;
             s.end = 11.75;
             s.utcStart = 13.5;
             s.cutoff = -2;
         }},
        {R"({"notes": )" + kLongJsonText + '}', [](WindowState &s) { s.notes = kLongText; }},
        {R"({"id": 42})", [](WindowState &s) { s.ID = QStringLiteral("42"); }},
    });
}

TEST(DeliveryWindowDictionary, UnreadableValuesClearLikeNull)
{
    // Each field falls back to the value that null gives it, so an unreadable cutoff becomes -12
    // and the other numbers 0. 1e39 fits a double but exceeds float's largest value, about 3.4e38;
    // -1e39 tests the same limit on the negative side.
    checkWindowCases({
        {R"({"start": "abc"})", [](WindowState &s) { s.start = 0; }},
        {R"({"cutoff": "abc"})", [](WindowState &s) { s.cutoff = -12; }},
        {R"({"cutoff": [3]})", [](WindowState &s) { s.cutoff = -12; }},
        {R"({"cutoff": {"hours": null}})", [](WindowState &s) { s.cutoff = -12; }},
        // Beyond float's range: converting it would be undefined, so it is unreadable.
        {R"({"cutoff": 1e300})", [](WindowState &s) { s.cutoff = -12; }},
        {R"({"start": 1e39})", [](WindowState &s) { s.start = 0; }},
        {R"({"end": -1e39})", [](WindowState &s) { s.end = 0; }},
        {R"({"utc_start": true})", [](WindowState &s) { s.utcStart = 0; }},
        {R"({"utc_end": {"h": 3}})", [](WindowState &s) { s.utcEnd = 0; }},
        {R"({"utc_cutoff": "nan"})", [](WindowState &s) { s.utcCutoff = 0; }},
        {R"({"utc_cutoff": "-inf"})", [](WindowState &s) { s.utcCutoff = 0; }},
        {R"({"id": true})", [](WindowState &s) { s.ID.reset(); }},
        {R"({"timezone": {"name": "UTC"}})", [](WindowState &s) { s.timezone.reset(); }},
        {R"({"description": [null]})", [](WindowState &s) { s.desc.reset(); }},
    });
}

TEST(DeliveryWindowDictionary, SendsTwelveEntriesAndReadsThemBack)
{
    // A window that was never read sends cutoff 0; the -12 appears only when a cutoff was read as
    // null or unreadable.
    EXPECT_EQ(compactJson(KTDeliveryWindow().toDictionary()),
              R"({"__type__":"DeliveryWindow","cutoff":0,"description":null,"end":0,"id":null,"name":null,)"
              R"("notes":null,"start":0,"timezone":null,"utc_cutoff":0,"utc_end":0,"utc_start":0})");

    KTDeliveryWindow sent;
    sent.fromDictionary(parsed(kFilledWindow));
    const QByteArray body = compactJson(sent.toDictionary());
    // Whole numbers appear without a decimal point, so the start of 17 is sent as 17 and not as
    // 17.0.
    EXPECT_EQ(body, R"({"__type__":"DeliveryWindow","cutoff":-6.25,"description":"5 to 8 pm","end":20.5,)"
                    R"("id":"win-7","name":"Tuesday evening","notes":"Ring twice","start":17,)"
                    R"("timezone":"America/Toronto","utc_cutoff":15.5,"utc_end":0.5,"utc_start":21.75})");

    KTDeliveryWindow received;
    // Starts from an empty window, so every value compared below must have come through the JSON.
    // The additional __type__ entry must not disturb the reading.
    received.fromDictionary(parsed(body));
    EXPECT_EQ(stateOf(received), kFilledWindowState);
}

TEST(LineItem, HoldsItsProductAndQuantityApart)
{
    // An item may be made without a product, and its quantity is held all the same.
    KTLineItem item(nullptr, 3);
    EXPECT_EQ(item.product(), nullptr);
    EXPECT_EQ(item.quantity(), 3);

    // The quantity is changed first, so that setting the product afterwards would show if it reset
    // the 5.
    item.setQuantity(5);
    item.setProduct(nullptr);
    EXPECT_EQ(item.quantity(), 5);
    EXPECT_EQ(item.product(), nullptr);
}
