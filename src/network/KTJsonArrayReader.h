#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The elements of a large JSON array, split off as its bytes arrive and parsed one by one on a
// thread of their own, for a caller that takes them in order once the whole array is in:
// parsing an answer overlaps its transfer.
class KTJsonArrayReader
{
public:
    // A reader to append an answer's bytes to as they arrive.
    static std::unique_ptr<KTJsonArrayReader> streaming();
    // The whole body at once; nothing unless it is one top-level array whose strings and
    // brackets are balanced.
    static std::unique_ptr<KTJsonArrayReader> open(const QByteArray &body);
    ~KTJsonArrayReader();
    KTJsonArrayReader(const KTJsonArrayReader &) = delete;
    KTJsonArrayReader &operator=(const KTJsonArrayReader &) = delete;

    // The next bytes of the body. Called from one thread.
    void append(QByteArrayView bytes);
    // Says that the body is complete: whether it was one top-level array whose strings and
    // brackets are balanced. From the thread that appends.
    bool finish();
    // Whether the body began as an array (after white space): one that then fails to be one
    // cannot be JSON at all.
    bool openedArray() const { return opened; }
    // The whole body when it did not begin as an array, for a caller to tell other JSON from
    // no JSON; an array's bytes are not kept.
    const QByteArray &bodyBeforeArray() const { return beforeArray; }

    // Elements split off so far: all of them after a successful finish().
    qsizetype size() const;
    // The next element, waiting for its parse: an object as a QVariantMap, any other or
    // malformed element as an invalid QVariant. Called from one thread, at most size() times.
    QVariant next();

private:
    enum class Stage { BeforeArray, BeforeFirstElement, BeforeElement, InElement, AfterArray, Failed };

    KTJsonArrayReader();
    const char *scanElement(const char *at, const char *end);
    void endElement();
    void parseAhead();

    // The scan, on the appending thread only.
    Stage stage = Stage::BeforeArray;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool opened = false;
    QByteArray beforeArray;
    QByteArray current;

    // Shared with the parse thread, under the lock.
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<QByteArray> texts;
    std::deque<QVariant> parsed;
    qsizetype parsedCount = 0;
    qsizetype takenCount = 0;
    bool complete = false;
    bool stopping = false;
    bool takerWaiting = false;
    std::thread worker;
};
