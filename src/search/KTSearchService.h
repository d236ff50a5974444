#pragma once

#include "platform/KTDispatch.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class KTApiObject;
class KTIndexWriter;
class KTSearchIndex;
class KTSerialQueue;

// What an update block may do to the index; valid only inside that block.
class KTSearchUpdate
{
public:
    explicit KTSearchUpdate(KTIndexWriter &writer) : writer(writer) {}

    // Deletes the document whose "id" is the type character followed by the identifier.
    void removeFromIndex(const QString &type, const QString &identifier);
    // Replaces the record's document ("id", "o" and its index fields); a record without an
    // identifier has no document key and is left out.
    void addToIndex(const KTApiObject &record);

private:
    KTIndexWriter &writer;
};

// The CLucene index of the catalogue, in its own folder. Updates run one after another on the
// service's serial queue and are committed when their block returns; searches may run on any
// thread. No CLucene error leaves the service: failures are logged and give empty results.
// CLucene lives in a module loaded on the index's first use (KTSearchIndex.h); without it the
// service logs why once, keeps no index and finds nothing.
class KTSearchService
{
public:
    using UpdateBlock = std::function<void(KTSearchUpdate &)>;
    // Runs a block on the queue the finish call belongs on (KTDispatch::mainAsync, say).
    using Dispatcher = std::function<void(KTDispatch::Block)>;

    // "lucene.idx" in the application-support folder.
    static QString defaultFolder();

    // The index in `folder`, opened on its first use or by open(). A missing or unreadable index
    // is made anew and filled by `rebuild`, which adds every record of the store.
    KTSearchService(const QString &folder, const QString &language, UpdateBlock rebuild);
    ~KTSearchService(); // waits for the queued updates
    KTSearchService(const KTSearchService &) = delete;
    KTSearchService &operator=(const KTSearchService &) = delete;

    QString folder() const { return indexFolder; }

    // The index is opened (or rebuilt, when missing or unreadable) on its first use; this opens
    // it now, on the queue, so that the first search finds it ready.
    void open();

    void bulkUpdate(UpdateBlock block, Dispatcher finishQueue, KTDispatch::Block finish);
    // Waits until the index is open and the updates queued so far are committed.
    void waitForUpdates();
    // Waits for the updates of every live service: a process calls it before it returns from
    // main(), while everything an update uses still exists.
    static void waitForEveryUpdate();

    // The identifiers of the documents matching the predicate (see KTSearchQuery), ordered by
    // the text of `sortField`, ties and missing values in index order.
    QStringList search(const QString &format, const QStringList &arguments, const QString &sortField,
                       bool ascending = true);

private:
    // The engine, loaded by whichever of the queue or a search needs it first, and opened on
    // the queue; null when the module cannot be loaded.
    KTSearchIndex *engine(bool onQueue);
    void openOnQueue();

    QString indexFolder;
    QString language;
    UpdateBlock rebuildBlock;
    std::once_flag engineLoaded;
    std::unique_ptr<KTSearchIndex> index;
    std::atomic<bool> openQueued{false};
    bool opened = false; // on the queue only
    std::unique_ptr<KTSerialQueue> queue;
};
