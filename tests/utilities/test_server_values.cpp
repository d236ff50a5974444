#include "network/KTJsonVariant.h"
#include "utilities/KTServerValues.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr std::nullopt_t none = std::nullopt;
const QString kKey = QStringLiteral("v");

struct Parsed {
    const char *parser;
    QVariantMap dictionary;
};

// The value under kKey as both JSON readers of the application hand it over: the one that reads
// the service's answers and QJsonDocument. They type numbers differently (integers as qlonglong
// or as double), which must not change what a reader gives. A null `json` leaves the key out.
std::vector<Parsed> parsedBothWays(const char *json)
{
    const QByteArray body = json ? "{\"v\": " + QByteArray(json) + '}' : QByteArray("{}");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A typo in a row would otherwise read as a missing key.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << body.constData();
    return {{"answer reader", KTJsonVariant::parseObject(body).toMap()},
            {"QJsonDocument", document.object().toVariantMap()}};
}

std::optional<std::string> shown(const std::optional<QString> &text)
{
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

std::optional<std::string> shown(const std::optional<std::string_view> &text)
{
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Sets the device's language for the life of the guard.
class DeviceLocale
{
public:
    explicit DeviceLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DeviceLocale() { QLocale::setDefault(previous); }
    DeviceLocale(const DeviceLocale &) = delete;
    DeviceLocale &operator=(const DeviceLocale &) = delete;

private:
    const QLocale previous;
};
}

// One row per value as the service may send it, one column per reader; `none` is unreadable.
// An unreadable value counts as a null: what a null does to a field is the record's take (below).
TEST(ServerValues, EachReaderReadsOnlyWhatItsTypeCanHold)
{
    struct Row {
        const char *json;
        std::optional<std::string_view> text;
        std::optional<qint16> int16;
        std::optional<qint32> int32;
        std::optional<float> real;
        std::optional<bool> flag;
    };
    const Row rows[] = {
        // json                             text                  int16    int32         float               boolean
        {nullptr,                           none,                 none,    none,         none,               none},
        {"null",                            none,                 none,    none,         none,               none},
        {R"("Basil")",                      "Basil",              none,    none,         none,               none},
        {R"("")",                           "",                   none,    none,         none,               none},
        // JSON numbers; a number where text belongs is its shortest C text.
        {"0",                               "0",                  0,       0,            0.0f,               false},
        {"12",                              "12",                 12,      12,           12.0f,              true},
        {"12.0",                            "12",                 12,      12,           12.0f,              true},
        {"-6.25",                           "-6.25",              none,    none,         -6.25f,             true},
        {"1e3",                             "1000",               1000,    1000,         1000.0f,            true},
        // Every digit of a large whole number survives as text.
        {"9007199254740993",                "9007199254740993",   none,    none,         9007199254740992.0f, true},
        // Out of range is unreadable, never clamped.
        {"32767",                           "32767",              32767,   32767,        32767.0f,           true},
        {"32768",                           "32768",              none,    32768,        32768.0f,           true},
        {"-32769",                          "-32769",             none,    -32769,       -32769.0f,          true},
        {"2147483647",                      "2147483647",         none,    2147483647,   2147483648.0f,      true},
        {"2147483648",                      "2147483648",         none,    none,         2147483648.0f,      true},
        {"-2147483648",                     "-2147483648",        none,    std::numeric_limits<qint32>::min(), -2147483648.0f, true},
        {"-2147483649",                     "-2147483649",        none,    none,         -2147483648.0f,     true},
        {"1e39",                            "1e+39",              none,    none,         none,               true},
        {"-1e39",                           "-1e+39",             none,    none,         none,               true},
        // Numbers written as text: C notation only, whatever the device's language.
        {R"("12")",                         "12",                 12,      12,           12.0f,              true},
        {R"(" 12 ")",                       " 12 ",               12,      12,           12.0f,              true},
        {R"("-6.25")",                      "-6.25",              none,    none,         -6.25f,             true},
        {R"("1e3")",                        "1e3",                1000,    1000,         1000.0f,            true},
        {R"("1.250")",                      "1.250",              none,    none,         1.25f,              true},
        {R"("99999")",                      "99999",              none,    99999,        99999.0f,           true},
        {R"("12,5")",                       "12,5",               none,    none,         none,               none},
        {R"("1,250")",                      "1,250",              none,    none,         none,               none},
        {R"("12abc")",                      "12abc",              none,    none,         none,               none},
        {R"("0x10")",                       "0x10",               none,    none,         none,               none},
        {R"("1e400")",                      "1e400",              none,    none,         none,               none},
        {R"("nan")",                        "nan",                none,    none,         none,               none},
        {R"("inf")",                        "inf",                none,    none,         none,               none},
        {R"("-Infinity")",                  "-Infinity",          none,    none,         none,               none},
        // Booleans are neither text nor numbers.
        {"true",                            none,                 none,    none,         none,               true},
        {"false",                           none,                 none,    none,         none,               false},
        {R"("true")",                       "true",               none,    none,         none,               none},
        // Other types.
        {"[12]",                            none,                 none,    none,         none,               none},
        {R"({"id": 12})",                   none,                 none,    none,         none,               none},
    };
    // German reads "1.250" as 1250 and "12,5" as 12.5: the device's language must not count.
    for (const QLocale &device : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const DeviceLocale language(device);
        for (const Row &row : rows) {
            for (const Parsed &parsed : parsedBothWays(row.json)) {
                SCOPED_TRACE(std::string(row.json ? row.json : "(missing)") + " from " + parsed.parser + " on a "
                             + device.name().toStdString() + " device");
                const QVariant value = parsed.dictionary.value(kKey);
                EXPECT_EQ(shown(KTServerValues::text(value)), shown(row.text));
                EXPECT_EQ(KTServerValues::int16(value), row.int16);
                EXPECT_EQ(KTServerValues::int32(value), row.int32);
                EXPECT_EQ(KTServerValues::floatNumber(value), row.real);
                EXPECT_EQ(KTServerValues::boolean(value), row.flag);
            }
        }
    }
}

// Values no JSON text can carry but code may still hand over.
TEST(ServerValues, NonFiniteNumbersAreUnreadableEverywhere)
{
    for (const QVariant &value : {QVariant(std::numeric_limits<double>::quiet_NaN()),
                                  QVariant(std::numeric_limits<double>::infinity()),
                                  QVariant(-std::numeric_limits<float>::infinity())}) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(KTServerValues::text(value), none);
        EXPECT_EQ(KTServerValues::int16(value), none);
        EXPECT_EQ(KTServerValues::int32(value), none);
        EXPECT_EQ(KTServerValues::floatNumber(value), none);
        EXPECT_EQ(KTServerValues::boolean(value), none);
    }
}

// What a field becomes. Every take leaves the field alone when the key is missing; on a null or
// an unreadable value a take clears it (a number to its fallback), a readable take keeps it.
TEST(ServerValues, TakesLeaveMissingKeysAndClearOrKeepOnNull)
{
    struct Row {
        const char *json;
        std::optional<std::string_view> take, takeReadable;
        qint32 whole;
        float real;
    };
    constexpr std::string_view kBefore = "before";
    constexpr qint32 kWholeBefore = 7;
    constexpr float kRealBefore = 7.5f, kFallback = -12.0f;
    const Row rows[] = {
        // json         takeText   takeReadableText   takeInt32        takeFloat (fallback -12)
        {nullptr,       kBefore,   kBefore,           kWholeBefore,    kRealBefore},
        {"null",        none,      kBefore,           0,               kFallback},
        {R"("12")",     "12",      "12",              12,              12.0f},
        {"2.5",         "2.5",     "2.5",             0,               2.5f},
        {R"("abc")",    "abc",     "abc",             0,               kFallback},
        {"true",        none,      kBefore,           0,               kFallback},
        {"[1]",         none,      kBefore,           0,               kFallback},
    };
    for (const Row &row : rows) {
        for (const Parsed &parsed : parsedBothWays(row.json)) {
            SCOPED_TRACE(std::string(row.json ? row.json : "(missing)") + " from " + parsed.parser);
            std::optional<QString> taken = QString::fromUtf8(kBefore), kept = taken;
            qint32 whole = kWholeBefore;
            float real = kRealBefore;

            KTServerValues::takeText(parsed.dictionary, kKey, taken);
            KTServerValues::takeReadableText(parsed.dictionary, kKey, kept);
            KTServerValues::takeInt32(parsed.dictionary, kKey, whole);
            KTServerValues::takeFloat(parsed.dictionary, kKey, real, kFallback);

            EXPECT_EQ(shown(taken), shown(row.take));
            EXPECT_EQ(shown(kept), shown(row.takeReadable));
            EXPECT_EQ(whole, row.whole);
            EXPECT_EQ(real, row.real);
        }
    }
}
