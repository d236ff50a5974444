/*
 * Feeds a lazily loaded index engine from one serial queue. Opening, rebuilding and updating run
 * on that queue, while a search runs on its caller's thread and at most asks the queue to open the
 * index. Records are flattened into plain documents before they reach the engine. Live services
 * are kept in a locked list so that process exit can wait for their queues.
 */
#include "KTSearchService.h"

#include "KTSearchIndex.h"
#include "KTSearchLanguage.h"
#include "model/KTApiObject.h"
#include "platform/KTAppPaths.h"
#include "platform/KTLoadableModule.h"
#include "platform/KTLogging.h"

#include <QDir>
#include <QMutex>

#include <cstdlib>

namespace {
QMutex liveLock;
QList<KTSearchService *> liveServices;

// A process that ends without cleanup must not tear CLucene and Qt down under a running update.
void finishUpdatesAtExit()
{
    KTSearchService::waitForEveryUpdate();
}

// The engine module's entry point, looked up once per process; null when it cannot be loaded.
KTSearchIndexOpen indexOpener()
{
    // The static initializer runs once even when threads race. A failed load is remembered as
    // null, so it is neither retried nor logged again.
    static const KTSearchIndexOpen opener = [] {
        QString failure;
        const QList<QFunctionPointer> entries = KTLoadableModule::load(
            QStringLiteral("libsavorlane_index.so"), QStringLiteral(SAVORLANE_INDEX_MODULE_DIR),
            {QStringLiteral("kt_search_index_open")}, &failure);
        if (entries.isEmpty()) {
            qCWarning(lcData) << "no search index:" << failure;
            return KTSearchIndexOpen(nullptr);
        }
        return reinterpret_cast<KTSearchIndexOpen>(entries.constFirst());
    }();
    return opener;
}

// An update block as the engine takes it; the block must outlive the call it is given to.
KTSearchIndex::Fill asFill(const KTSearchService::UpdateBlock &block)
{
    // Captures by reference: the rebuild function refers to the service's own `rebuildBlock`, an
    // update's to the block held by its queued lambda.
    return [&block](KTIndexWriter &writer) {
        if (!block)
            return;
        KTSearchUpdate update(writer);
        block(update);
    };
}
}

void KTSearchUpdate::removeFromIndex(const QString &type, const QString &identifier)
{
    // Must match the key built in addToIndex(): type "r" and identifier "12" give "r12".
    writer.remove(type + identifier);
}

void KTSearchUpdate::addToIndex(const KTApiObject &record)
{
    const QString identifier = record.indexIdentifier();
    if (identifier.isEmpty())
        return;
    KTIndexDocument document;
    document.type = record.indexObjectType();
    document.key = document.type + identifier;
    const QVariantMap fields = record.indexFields();
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        // A null value leaves the field out instead of indexing it as empty text.
        if (field.value().isNull())
            continue;
        const bool tokenized = KTApiObject::indexTypeOfField(field.key()) == KTApiObject::IndexFieldType::Tokenized;
        document.fields.append({field.key(), field.value().toString(), tokenized});
    }
    writer.put(document);
}

QString KTSearchService::defaultFolder()
{
    return QDir(KTAppPaths::applicationSupport()).filePath(QStringLiteral("lucene.idx"));
}

KTSearchService::KTSearchService(const QString &folder, const QString &language, UpdateBlock rebuild)
    : indexFolder(folder)
    , language(language)
    , rebuildBlock(std::move(rebuild))
    , queue(std::make_unique<KTSerialQueue>(QStringLiteral("search.index")))
{
    QMutexLocker locker(&liveLock);
    static const bool registered = std::atexit(finishUpdatesAtExit) == 0;
    if (!registered)
        qCWarning(lcData) << "cannot have the search index finish its updates at exit";
    liveServices.append(this);
}

KTSearchService::~KTSearchService()
{
    {
        // waitForEveryUpdate() holds the same lock while it waits, so it cannot meet a service
        // whose queue is being destroyed.
        QMutexLocker locker(&liveLock);
        liveServices.removeOne(this);
    }
    // The queue goes first because its remaining blocks use the index.
    queue.reset();
    index.reset();
}

void KTSearchService::open()
{
    queue->async([this] { engine(true); });
}

KTSearchIndex *KTSearchService::engine(bool onQueue)
{
    // The first caller loads the engine and others wait for it. After a failed load the index
    // stays null for the life of this service.
    std::call_once(engineLoaded, [this] {
        const KTSearchIndexOpen openIndex = indexOpener();
        if (!openIndex)
            return;
        KTSearchIndex::Options options;
        options.folder = indexFolder;
        options.language = language;
        options.stopWords = KTSearchLanguage::stopWords(language);
        options.rebuild = asFill(rebuildBlock);
        options.enqueue = [this](std::function<void()> block) { queue->async(std::move(block)); };
        index.reset(openIndex(options));
    });
    // Opening may rebuild the whole index: it belongs on the queue with the updates, and outside
    // the load, which a search waits for.
    if (onQueue)
        openOnQueue();
    else if (index && !openQueued.exchange(true))
        queue->async([this] { openOnQueue(); });
    // A search may get the index here before the queue has opened it.
    return index.get();
}

void KTSearchService::openOnQueue()
{
    // Several queued blocks can get here, for example open() followed by an update. The first one
    // opens the index and the rest return.
    if (!index || opened)
        return;
    opened = true;
    index->openOrRebuild();
}

void KTSearchService::bulkUpdate(UpdateBlock block, Dispatcher finishQueue, KTDispatch::Block finish)
{
    queue->async([this, block = std::move(block), finishQueue = std::move(finishQueue), finish = std::move(finish)] {
        if (KTSearchIndex *loaded = engine(true))
            loaded->update(asFill(block));
        // Runs even when there is no engine, so the caller still hears that its update is over.
        if (finish && finishQueue)
            finishQueue(finish);
    });
}

void KTSearchService::waitForUpdates()
{
    queue->sync([this] { engine(true); });
}

QStringList KTSearchService::search(const QString &format, const QStringList &arguments, const QString &sortField,
                                    bool ascending)
{
    // Passing false keeps the search from opening or rebuilding the index on its own thread.
    KTSearchIndex *loaded = engine(false);
    return loaded ? loaded->search(format, arguments, sortField, ascending) : QStringList();
}

void KTSearchService::waitForEveryUpdate()
{
    QMutexLocker locker(&liveLock);
    // Only what is queued: an index nobody used is not opened on the way out.
    for (KTSearchService *service : std::as_const(liveServices))
        service->queue->sync([] {});
}
