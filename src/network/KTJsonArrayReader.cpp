/*
 * Splits a JSON array into the texts of its elements on the appending thread while a worker parses
 * them. append() runs a state machine over the bytes and queues each finished element in texts;
 * parseAhead() moves it out, parses it and queues the result in parsed, from which next() takes
 * it. One lock guards both queues and their counters, and one condition variable serves the
 * worker's wait and the taker's.
 */
#include "KTJsonArrayReader.h"

#include "KTJsonVariant.h"

#include <cstring>

#include <pthread.h>

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first quote or backslash in [at, end), or end: most of an answer's bytes are text inside
// strings, which memchr jumps over in long strides.
const char *quoteOrEscape(const char *at, const char *end)
{
    const auto *quote = static_cast<const char *>(std::memchr(at, '"', size_t(end - at)));
    const char *limit = quote ? quote : end;
    // The backslash is searched for only up to the quote found, so the earlier of the two is
    // returned: in ab\"c" the quote is at 3, the backslash at 2, and the result is 2.
    const auto *escape = static_cast<const char *>(std::memchr(at, '\\', size_t(limit - at)));
    return escape ? escape : limit;
}
}

std::unique_ptr<KTJsonArrayReader> KTJsonArrayReader::streaming()
{
    return std::unique_ptr<KTJsonArrayReader>(new KTJsonArrayReader());
}

std::unique_ptr<KTJsonArrayReader> KTJsonArrayReader::open(const QByteArray &body)
{
    auto reader = streaming();
    reader->append(body);
    if (!reader->finish())
        return nullptr;
    return reader;
}

KTJsonArrayReader::KTJsonArrayReader()
{
    // Started in the constructor body, when all the members the worker uses have been initialised.
    worker = std::thread([this] { parseAhead(); });
    pthread_setname_np(worker.native_handle(), "json.parse");
}

KTJsonArrayReader::~KTJsonArrayReader()
{
    {
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. An element being parsed is finished first; texts still queued are
        // dropped.
        const std::lock_guard guard(lock);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void KTJsonArrayReader::append(QByteArrayView bytes)
{
    // The whole chunk is kept before it is scanned, and this goes on after a failure, so a body
    // that is not an array is complete in beforeArray.
    if (!opened)
        beforeArray.append(bytes);
    const char *at = bytes.data();
    const char *end = at + bytes.size();
    while (at < end && stage != Stage::Failed) {
        switch (stage) {
        case Stage::BeforeArray:
            if (*at == '[') {
                stage = Stage::BeforeFirstElement;
                opened = true;
                beforeArray.clear();
            } else if (!isSpace(*at)) {
                stage = Stage::Failed;
            }
            ++at;
            break;
        case Stage::BeforeFirstElement:
        case Stage::BeforeElement:
            if (isSpace(*at)) {
                ++at;
            } else if (stage == Stage::BeforeFirstElement && *at == ']') {
                stage = Stage::AfterArray;
                ++at;
            } else {
                // The byte is not consumed: it may be the quote or bracket that opens the element,
                // and scanElement() must count it.
                stage = Stage::InElement;
            }
            break;
        case Stage::InElement:
            at = scanElement(at, end);
            break;
        case Stage::AfterArray:
            if (!isSpace(*at))
                stage = Stage::Failed;
            ++at;
            break;
        case Stage::Failed:
            break;
        }
    }
}

// Takes the element's bytes up to the "," or "]" that closes it, or to the end of the bytes.
const char *KTJsonArrayReader::scanElement(const char *at, const char *end)
{
    const char *start = at;
    while (at < end) {
        // inString, escaped and depth outlive the call, so a chunk may end anywhere, even between
        // a backslash and the character it escapes.
        if (inString) {
            if (escaped) {
                escaped = false;
                ++at;
                continue;
            }
            at = quoteOrEscape(at, end);
            if (at == end)
                break;
            if (*at == '\\')
                escaped = true;
            else
                inString = false;
            ++at;
            continue;
        }
        const char c = *at;
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Braces and brackets share one count, so an element such as {] passes the scan and
            // turns invalid only in the parse.
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == '}' || c == ']' || c == ',')) {
            current.append(start, at - start);
            if (c == '}') {
                stage = Stage::Failed;
                return at + 1;
            }
            // The stage is set before endElement(), which may overwrite it with Failed.
            stage = c == ',' ? Stage::BeforeElement : Stage::AfterArray;
            endElement();
            return at + 1;
        }
        ++at;
    }
    // The bytes ran out inside the element; the next append() continues it in current.
    current.append(start, at - start);
    return at;
}

void KTJsonArrayReader::endElement()
{
    qsizetype length = current.size();
    while (length > 0 && isSpace(current[length - 1]))
        --length;
    // Nothing between separators, as in [1,,2] or [1,], makes the whole array fail.
    if (length == 0) {
        stage = Stage::Failed;
        return;
    }
    current.truncate(length);
    {
        const std::lock_guard guard(lock);
        texts.push_back(std::exchange(current, QByteArray()));
    }
    changed.notify_all();
}

bool KTJsonArrayReader::finish()
{
    // An array still open at this point fails as well. Elements already split off are still
    // parsed.
    if (stage != Stage::AfterArray)
        stage = Stage::Failed;
    {
        const std::lock_guard guard(lock);
        complete = true;
    }
    changed.notify_all();
    return stage == Stage::AfterArray;
}

qsizetype KTJsonArrayReader::size() const
{
    const std::lock_guard guard(lock);
    return qsizetype(texts.size());
}

void KTJsonArrayReader::parseAhead()
{
    KTJsonVariant::KeyCache keys;
    for (size_t index = 0;; ++index) {
        QByteArray text;
        {
            std::unique_lock guard(lock);
            // After complete is set the worker goes on until the queued texts are used up, then
            // ends.
            changed.wait(guard, [&] { return stopping || complete || index < texts.size(); });
            if (stopping || index >= texts.size())
                return;
            // The slot stays in the vector, emptied, because size() and next() count the slots.
            text = std::exchange(texts[index], QByteArray());
        }
        // Parsed without the lock, so appending goes on meanwhile. A malformed element still gets
        // its place in the queue, which keeps results and texts in step.
        QVariant element = KTJsonVariant::parseObject(text, &keys);
        bool wake = false;
        {
            const std::lock_guard guard(lock);
            parsed.push_back(std::move(element));
            ++parsedCount;
            // Read under the lock under which next() sets it, so a waiting taker is not missed and
            // no wake is sent when nobody waits.
            wake = takerWaiting;
        }
        if (wake)
            changed.notify_all();
    }
}

QVariant KTJsonArrayReader::next()
{
    std::unique_lock guard(lock);
    if (takenCount >= qsizetype(texts.size()))
        return {};
    takerWaiting = true;
    // With three elements parsed and three taken, this waits until parsedCount reaches 4; the
    // front of the queue is then the fourth element.
    changed.wait(guard, [&] { return parsedCount > takenCount; });
    takerWaiting = false;
    QVariant element = std::move(parsed.front());
    parsed.pop_front();
    ++takenCount;
    return element;
}
