#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the search service and its index engine pass each other. The engine (CLucene, in the
// module libsavorlane_index.so) is loaded on the index's first use, so that launches do not map
// CLucene's libraries: plain documents go in, document keys come out, no exception crosses.

struct KTIndexField {
    QString name;
    QString value;
    bool tokenized = false;
};

struct KTIndexDocument {
    QString key; // the type character followed by the identifier
    QString type;
    QList<KTIndexField> fields;
};

// The changes an update or a rebuild makes; valid only inside its block.
class KTIndexWriter
{
public:
    virtual void remove(const QString &key) = 0;
    // Replaces the document with the same key.
    virtual void put(const KTIndexDocument &document) = 0;

protected:
    ~KTIndexWriter() = default;
};

class KTSearchIndex
{
public:
    using Fill = std::function<void(KTIndexWriter &)>;
    using Enqueue = std::function<void(std::function<void()>)>;

    struct Options {
        QString folder;
        QString language;
        QStringList stopWords;
        // Adds every record of the store to a new index.
        Fill rebuild;
        // Runs a block on the index's queue, after those already there.
        Enqueue enqueue;
    };

    virtual ~KTSearchIndex() = default;
    // On the index's queue: opens the index, rebuilding it when missing or unreadable.
    virtual void openOrRebuild() = 0;
    // On the index's queue: commits the block's changes; a failed one rebuilds the index.
    virtual void update(const Fill &changes) = 0;
    // On any thread: the identifiers of the documents matching the predicate, ordered by the
    // text of `sortField`.
    virtual QStringList search(const QString &format, const QStringList &arguments, const QString &sortField,
                               bool ascending) = 0;
};

// The module's entry point, "kt_search_index_open"; the caller owns the index it makes.
using KTSearchIndexOpen = KTSearchIndex *(*)(const KTSearchIndex::Options &options);
