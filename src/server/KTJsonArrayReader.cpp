#include "KTJsonArrayReader.h"

#include "KTJsonVariant.h"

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

// Where the element starting at `at` ends: the index of the "," or "]" that closes it.
std::optional<qsizetype> elementEnd(const QByteArray &text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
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
            if (last == at)
                return nullptr;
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
            changed.wait(guard, [&] { return stopping || index - takenCount < kAhead; });
            if (stopping)
                return;
        }
        const Range range = ranges[size_t(index)];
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
    changed.wait(guard, [&] { return parsedCount > takenCount; });
    QVariant element = std::exchange(parsed[size_t(takenCount)], QVariant());
    ++takenCount;
    guard.unlock();
    changed.notify_all();
    return element;
}
