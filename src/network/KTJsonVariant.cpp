/*
 * A recursive-descent parser that walks the text once and builds the QVariant tree directly.
 * parseObject() makes a Parser, whose object() calls value(); that hands containers to mapValue()
 * and listValue(), which call value() again for their members. A failure at any depth travels up
 * as an empty optional and makes the whole result invalid, so no partial tree gets out. If the
 * caller gives a KeyCache, plain ASCII member names are looked up there and shared between parses.
 */
#include "KTJsonVariant.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <optional>

namespace {
// QJsonDocument's own nesting limit.
constexpr int kMaxDepth = 1024;
// Names are short; a cache that bounds what it keeps cannot be grown without end by odd input.
constexpr qsizetype kMaxCachedKey = 64;
constexpr size_t kMaxCachedKeys = 4096;

class Parser
{
public:
    Parser(QByteArrayView text, KTJsonVariant::KeyCache *keys)
        : at(text.data())
        , end(text.data() + text.size())
        , keys(keys)
    {
    }

    QVariant object()
    {
        skipSpace();
        // An array or a scalar at the top level is refused here, and text left over after the
        // object is refused below.
        std::optional<QVariant> parsed = peek() == '{' ? value(0) : std::nullopt;
        skipSpace();
        if (!parsed || at != end)
            return {};
        return *parsed;
    }

private:
    // The zero byte stands for the end of the text and matches none of the characters the parser
    // compares with, so callers need no bounds check of their own.
    char peek() const { return at < end ? *at : '\0'; }

    void skipSpace()
    {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
    }

    bool consume(char expected)
    {
        skipSpace();
        if (peek() != expected)
            return false;
        ++at;
        return true;
    }

    bool literal(std::string_view word)
    {
        // What follows the word is not looked at here: in truex the x is left over and fails in
        // the caller.
        if (end - at < qsizetype(word.size()) || std::string_view(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    // The depth is the number of containers around this value. The outermost object is read at 0,
    // so 1024 nested containers are accepted and the next one fails, which bounds the recursion.
    std::optional<QVariant> value(int depth)
    {
        skipSpace();
        switch (peek()) {
        case '{':
            return depth < kMaxDepth ? mapValue(depth + 1) : std::nullopt;
        case '[':
            return depth < kMaxDepth ? listValue(depth + 1) : std::nullopt;
        case '"': {
            auto text = string();
            return text ? std::optional<QVariant>(std::move(*text)) : std::nullopt;
        }
        case 't':
            return literal("true") ? std::optional<QVariant>(true) : std::nullopt;
        case 'f':
            return literal("false") ? std::optional<QVariant>(false) : std::nullopt;
        case 'n':
            return literal("null") ? std::optional<QVariant>(QVariant::fromValue(nullptr)) : std::nullopt;
        default:
            return number();
        }
    }

    std::optional<QVariant> mapValue(int depth)
    {
        ++at;
        QVariantMap map;
        if (consume('}'))
            return map;
        do {
            skipSpace();
            // A name is required after each comma, so {"a":1,} fails here.
            if (peek() != '"')
                return std::nullopt;
            auto key = name();
            if (!key || !consume(':'))
                return std::nullopt;
            auto element = value(depth);
            if (!element)
                return std::nullopt;
            // A repeated name replaces the earlier value: {"a":1,"a":2} keeps 2.
            map.insert(std::move(*key), std::move(*element));
        } while (consume(','));
        return consume('}') ? std::optional<QVariant>(std::move(map)) : std::nullopt;
    }

    std::optional<QVariant> listValue(int depth)
    {
        ++at;
        QVariantList list;
        if (consume(']'))
            return list;
        do {
            // After a trailing comma, as in [1,], value() meets the bracket, tries it as a number
            // and fails.
            auto element = value(depth);
            if (!element)
                return std::nullopt;
            list.append(std::move(*element));
        } while (consume(','));
        return consume(']') ? std::optional<QVariant>(std::move(list)) : std::nullopt;
    }

    // Strings without escapes (nearly all of them) are converted in one piece.
    std::optional<QString> string() { return text(false); }

    // Only member names go to the cache; string values repeat too little in shape to be bounded by
    // it, and string() passes false.
    std::optional<QString> name() { return text(keys != nullptr); }

    std::optional<QString> text(bool cached)
    {
        ++at;
        const char *start = at;
        bool ascii = true;
        while (at < end && *at != '"' && *at != '\\') {
            // Noted during the scan so that a pure ASCII run can skip the UTF-8 decoder.
            ascii = ascii && static_cast<unsigned char>(*at) < 0x80;
            ++at;
        }
        if (at >= end)
            return std::nullopt;
        if (*at == '"') {
            const QByteArrayView run(start, at - start);
            ++at;
            // Names outside ASCII are not cached, since the cache converts its bytes as Latin-1.
            if (!ascii)
                return utf8(run);
            if (cached && run.size() <= kMaxCachedKey) {
                QString shared = keys->key(run);
                // A null result means that the cache is full; the name then gets a string of its
                // own below.
                if (!shared.isNull())
                    return shared;
            }
            return QString::fromLatin1(run);
        }
        // An escape was met, so the string is read again from its first character.
        at = start;
        return escapedString();
    }

    std::optional<QString> escapedString()
    {
        QString text;
        // Start of the bytes not yet copied. For a\nb, the a is added at the backslash, then the
        // line feed, then run moves to the b, which is added at the closing quote. A backslash is
        // never part of a longer UTF-8 sequence, so the runs can be decoded separately.
        const char *run = at;
        while (at < end && *at != '"') {
            if (*at != '\\') {
                ++at;
                continue;
            }
            auto before = utf8(QByteArrayView(run, at - run));
            if (!before)
                return std::nullopt;
            text += *before;
            ++at;
            if (!escape(text))
                return std::nullopt;
            run = at;
        }
        if (at >= end)
            return std::nullopt;
        auto rest = utf8(QByteArrayView(run, at - run));
        ++at;
        if (!rest)
            return std::nullopt;
        return text + *rest;
    }

    bool escape(QString &text)
    {
        if (at >= end)
            return false;
        const char code = *at++;
        switch (code) {
        case '"': text += QLatin1Char('"'); return true;
        case '\\': text += QLatin1Char('\\'); return true;
        case '/': text += QLatin1Char('/'); return true;
        case 'b': text += QLatin1Char('\b'); return true;
        case 'f': text += QLatin1Char('\f'); return true;
        case 'n': text += QLatin1Char('\n'); return true;
        case 'r': text += QLatin1Char('\r'); return true;
        case 't': text += QLatin1Char('\t'); return true;
        case 'u': break;
        // QJsonDocument takes any other escaped character as itself.
        default: text += QLatin1Char(code); return true;
        }
        if (end - at < 4)
            return false;
        unsigned unit = 0;
        const auto [next, error] = std::from_chars(at, at + 4, unit, 16);
        // Fewer than four hexadecimal digits stop the conversion early and are refused.
        if (error != std::errc() || next != at + 4)
            return false;
        at += 4;
        // Each half of a surrogate pair is added as its own UTF-16 unit, and the two adjacent
        // units form the character.
        text += QChar(char16_t(unit));
        return true;
    }

    static std::optional<QString> utf8(QByteArrayView bytes)
    {
        // Stateless makes a sequence cut off at the end of the bytes an error instead of something
        // to be continued.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }

    // As lenient as QJsonDocument (".5" and "1." are numbers), and like it, a whole number that
    // fits a qlonglong is one, however it is written ("1e3" too).
    std::optional<QVariant> number()
    {
        const char *start = at;
        if (peek() == '-')
            ++at;
        const char *digits = at;
        // Nothing more is read after a leading zero, so 012 leaves 12 behind and the caller fails
        // on it.
        if (peek() == '0') {
            ++at;
        } else {
            while (isDigit(peek()))
                ++at;
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++at;
            while (isDigit(peek()))
                ++at;
        }
        // Refuses a sign alone and a point without digits on either side; .5 and 1. pass.
        if (at == digits || (at == digits + 1 && *digits == '.'))
            return std::nullopt;
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++at;
            if (peek() == '+' || peek() == '-')
                ++at;
            if (!isDigit(peek()))
                return std::nullopt;
            while (isDigit(peek()))
                ++at;
        }
        if (integral) {
            qlonglong whole = 0;
            const auto [next, error] = std::from_chars(start, at, whole);
            // A whole number too large for a qlonglong falls through and is read as a double.
            if (error == std::errc() && next == at)
                return QVariant(whole);
        }
        double real = 0;
        const auto [next, error] = std::from_chars(start, at, real);
        // A number beyond the range of a double, such as 1e400, fails the parse.
        if (error != std::errc() || next != at || !std::isfinite(real))
            return std::nullopt;
        constexpr double kLongLongLimit = 9223372036854775808.0;
        // The lower bound is included and the upper one is not, because a qlonglong ends one below
        // it. So 1e3 becomes the integer 1000, while 9223372036854775808 stays a double.
        if (std::trunc(real) == real && real >= -kLongLongLimit && real < kLongLongLimit)
            return QVariant(qlonglong(real));
        return QVariant(real);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // The parser reads the caller's bytes in place, so they must outlive it.
    const char *at;
    const char *end;
    KTJsonVariant::KeyCache *keys;
};
}

QString KTJsonVariant::KeyCache::key(QByteArrayView ascii)
{
    const std::string_view bytes(ascii.data(), size_t(ascii.size()));
    // The transparent hash allows a lookup by view, so a known name costs no std::string.
    if (const auto found = keys.find(bytes); found != keys.end())
        return found->second;
    // Names already stored are still found when the cache is full; only new ones are turned away.
    if (keys.size() >= kMaxCachedKeys)
        return {};
    return keys.emplace(std::string(bytes), QString::fromLatin1(ascii)).first->second;
}

QVariant KTJsonVariant::parseObject(QByteArrayView text, KeyCache *keys)
{
    return Parser(text, keys).object();
}
