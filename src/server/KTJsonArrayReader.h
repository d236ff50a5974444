#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The elements of a large JSON array, parsed one by one on a thread of its own ahead of the
// caller, which takes them in order: parsing an answer overlaps importing it.
class KTJsonArrayReader
{
public:
    // Nothing unless `body` is one top-level array whose strings and brackets are balanced.
    static std::unique_ptr<KTJsonArrayReader> open(QByteArray body);
    ~KTJsonArrayReader();
    KTJsonArrayReader(const KTJsonArrayReader &) = delete;
    KTJsonArrayReader &operator=(const KTJsonArrayReader &) = delete;

    qsizetype size() const { return qsizetype(ranges.size()); }
    // The next element, waiting for its parse: an object as a QVariantMap, any other or
    // malformed element as an invalid QVariant. Called from one thread, at most size() times.
    QVariant next();

private:
    struct Range {
        qsizetype start;
        qsizetype length;
    };
    KTJsonArrayReader(QByteArray body, std::vector<Range> ranges);
    void parseAhead();

    static constexpr qsizetype kAhead = 256;
    const QByteArray body;
    const std::vector<Range> ranges;
    std::vector<QVariant> parsed;
    std::mutex lock;
    std::condition_variable changed;
    qsizetype parsedCount = 0;
    qsizetype takenCount = 0;
    bool stopping = false;
    std::thread worker;
};
