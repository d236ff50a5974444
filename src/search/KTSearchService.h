#pragma once

#include "platform/KTDispatch.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class KTApiObject;
class KTSearchAnalyzer;
class KTSerialQueue;

namespace lucene::index {
class IndexWriter;
}

// What an update block may do to the index; valid only inside that block.
class KTSearchUpdate
{
public:
    explicit KTSearchUpdate(lucene::index::IndexWriter &writer) : writer(writer) {}

    // Deletes the document whose "id" is the type character followed by the identifier.
    void removeFromIndex(const QString &type, const QString &identifier);
    // Replaces the record's document ("id", "o" and its index fields); a record without an
    // identifier has no document key and is left out.
    void addToIndex(const KTApiObject &record);

private:
    lucene::index::IndexWriter &writer;
};

// The CLucene index of the catalogue, in its own folder. Updates run one after another on the
// service's serial queue and are committed when their block returns; searches may run on any
// thread. No CLucene error leaves the service: failures are logged and give empty results.
class KTSearchService
{
public:
    using UpdateBlock = std::function<void(KTSearchUpdate &)>;
    // Runs a block on the queue the finish call belongs on (KTDispatch::mainAsync, say).
    using Dispatcher = std::function<void(KTDispatch::Block)>;

    // "lucene.idx" in the application-support folder.
    static QString defaultFolder();

    // Opens the index in `folder`, creating it when missing. A missing or unreadable index is
    // made anew and filled by `rebuild`, which adds every record of the store.
    KTSearchService(const QString &folder, const QString &language, UpdateBlock rebuild);
    ~KTSearchService(); // waits for the queued updates
    KTSearchService(const KTSearchService &) = delete;
    KTSearchService &operator=(const KTSearchService &) = delete;

    QString folder() const { return indexFolder; }

    void bulkUpdate(UpdateBlock block, Dispatcher finishQueue, KTDispatch::Block finish);
    // Waits until the updates queued so far are committed.
    void waitForUpdates();
    // Waits for the updates of every live service: a process calls it before it returns from
    // main(), while everything an update uses still exists.
    static void waitForEveryUpdate();

    // The identifiers of the documents matching the predicate (see KTSearchQuery), ordered by
    // the text of `sortField`, ties and missing values in index order.
    QStringList search(const QString &format, const QStringList &arguments, const QString &sortField,
                       bool ascending = true);

private:
    struct Snapshot;

    void openOrRebuild();
    // Opens the index as it now stands and reads its sort and identifier fields, on the index's
    // queue, so that the first search after a change does not pay for it.
    void prepareForSearch();
    void rebuild();
    std::shared_ptr<Snapshot> snapshot();

    QString indexFolder;
    std::string nativeFolder;
    std::unique_ptr<KTSearchAnalyzer> analyzer;
    UpdateBlock rebuildBlock;
    // Bumped by every commit, so the next search reads the index afresh.
    std::atomic<quint64> generation{1};
    std::atomic<bool> rebuildQueued{false};
    QMutex searchLock;
    std::shared_ptr<Snapshot> current;
    std::unique_ptr<KTSerialQueue> queue;
};
