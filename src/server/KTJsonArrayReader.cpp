/*
 * Splits a JSON array into elements and parses them on a worker thread while the caller takes them
 * in order. open() only scans for element boundaries and rejects a malformed outline; the worker
 * then fills one slot per element, and next() empties them. The text and ranges are constant and
 * read without the lock, which guards the slots, the two counts and the stop flag.
 */
#include "KTJsonArrayReader.h"

#include "KTJsonVariant.h"

#include <cstring>
#include <optional>

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

qsizetype skipSpace(const QByteArray &text, qsizetype at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// Where the string whose opening quote is at `at` - 1 ends: the index of its closing quote.
// memchr jumps over the text, which is most of an answer's bytes, in long strides.
std::optional<qsizetype> stringEnd(const QByteArray &text, qsizetype at)
{
    const char *data = text.constData();
    while (at < text.size()) {
        const auto *quote = static_cast<const char *>(std::memchr(data + at, '"', size_t(text.size() - at)));
        if (!quote)
            return std::nullopt;
        const auto *escape = static_cast<const char *>(std::memchr(data + at, '\\', size_t(quote - (data + at))));
        if (!escape)
            return quote - data;
        // Skips the backslash and the character it escapes: in a\"b" the search resumes at b and
        // finds the quote at index 4.
        at = escape - data + 2;
    }
    return std::nullopt;
}

// Where the element starting at `at` ends: the index of the "," or "]" that closes it.
std::optional<qsizetype> elementEnd(const QByteArray &text, qsizetype at)
{
    // One count serves braces and brackets alike; a mismatched pair is left to the element's own
    // parse.
    int depth = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const auto end = stringEnd(text, at + 1);
            if (!end)
                return std::nullopt;
            // Continues after the closing quote, so commas and brackets inside strings do not
            // count.
            at = *end;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return c == ']' ? std::optional<qsizetype>(at) : std::nullopt;
            --depth;
        } else if (c == ',' && depth == 0) {
            return at;
        }
    }
    return std::nullopt;
}
}

std::unique_ptr<KTJsonArrayReader> KTJsonArrayReader::open(QByteArray body)
{
    qsizetype at = skipSpace(body, 0);
    if (at >= body.size() || body[at] != '[')
        return nullptr;
    std::vector<Range> ranges;
    at = skipSpace(body, at + 1);
    if (at < body.size() && body[at] == ']') {
        ++at;
    } else {
        while (true) {
            const auto end = elementEnd(body, at);
            if (!end)
                return nullptr;
            qsizetype last = *end;
            while (last > at && isSpace(body[last - 1]))
                --last;
            // An empty element, as in [1,,2] or [1,], rejects the whole body.
            if (last == at)
                return nullptr;
            // For [1, {"a":2}] the ranges are start 1, length 1 and start 4, length 7.
            ranges.push_back({at, last - at});
            at = *end + 1;
            if (body[*end] == ']')
                break;
            at = skipSpace(body, at);
        }
    }
    if (skipSpace(body, at) != body.size())
        return nullptr;
    return std::unique_ptr<KTJsonArrayReader>(new KTJsonArrayReader(std::move(body), std::move(ranges)));
}

KTJsonArrayReader::KTJsonArrayReader(QByteArray text, std::vector<Range> elementRanges)
    : body(std::move(text))
    , ranges(std::move(elementRanges))
    , parsed(ranges.size())
{
    worker = std::thread([this] { parseAhead(); });
}

KTJsonArrayReader::~KTJsonArrayReader()
{
    {
        const std::lock_guard guard(lock);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void KTJsonArrayReader::parseAhead()
{
    for (qsizetype index = 0; index < size(); ++index) {
        {
            std::unique_lock guard(lock);
            // With nothing taken, elements 0 to 255 are parsed and 256 waits until the first is
            // taken.
            changed.wait(guard, [&] { return stopping || index - takenCount < kAhead; });
            if (stopping)
                return;
        }
        const Range range = ranges[size_t(index)];
        // Parsed outside the lock, so next() can take finished elements meanwhile.
        QVariant element = KTJsonVariant::parseObject(QByteArrayView(body.constData() + range.start, range.length));
        {
            const std::lock_guard guard(lock);
            parsed[size_t(index)] = std::move(element);
            parsedCount = index + 1;
        }
        changed.notify_all();
    }
}

QVariant KTJsonArrayReader::next()
{
    std::unique_lock guard(lock);
    if (takenCount >= size())
        return {};
    // Cannot deadlock with the worker: when the caller has caught up, the worker is far below its
    // limit.
    changed.wait(guard, [&] { return parsedCount > takenCount; });
    // Empties the slot, so taken elements do not pile up in memory.
    QVariant element = std::exchange(parsed[size_t(takenCount)], QVariant());
    ++takenCount;
    guard.unlock();
    changed.notify_all();
    return element;
}
