#include "KTSearchService.h"

#include "KTSearchAnalyzer.h"
#include "KTSearchQuery.h"
#include "model/KTApiObject.h"
#include "platform/KTAppPaths.h"
#include "platform/KTLogging.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>

#include <CLucene.h>
#include <CLucene/search/FieldCache.h>

using namespace lucene;

namespace {
// Documents are flushed to the index files in batches of this many.
constexpr int32_t kFlushBatch = 50;

int fieldConfig(bool tokenized)
{
    // The flags are separate enums; combining them as ints keeps C++20 quiet.
    return int(document::Field::STORE_YES) | int(tokenized ? document::Field::INDEX_TOKENIZED : document::Field::INDEX_UNTOKENIZED);
}

void addField(document::Document &doc, const QString &name, const QString &value, bool tokenized)
{
    const std::wstring wideName = name.toStdWString();
    const std::wstring wideValue = value.toStdWString();
    doc.add(*new document::Field(wideName.c_str(), wideValue.c_str(), fieldConfig(tokenized)));
}

QString describe(CLuceneError &error)
{
    return QString::fromUtf8(error.what());
}

// Whether any document has a term in the field. CLucene's field cache throws on a field without
// terms, and leaks the array it had already made, so it is asked only about fields that have some.
bool hasTerms(index::IndexReader &reader, const wchar_t *field)
{
    auto *start = new index::Term(field, L"");
    index::TermEnum *terms = reader.terms(start);
    _CLDECDELETE(start);
    const index::Term *first = terms->term(false);
    const bool found = first && wcscmp(first->field(), field) == 0;
    terms->close();
    _CLDELETE(terms);
    return found;
}

QMutex liveLock;
QList<KTSearchService *> liveServices;

// A process that ends without cleanup must not tear CLucene and Qt down under a running update.
void finishUpdatesAtExit()
{
    KTSearchService::waitForEveryUpdate();
}

class CollectAll : public search::HitCollector
{
public:
    void collect(const int32_t doc, const float_t) override { docs.push_back(doc); }
    std::vector<int32_t> docs;
};
}

struct KTSearchService::Snapshot {
    quint64 generation = 0;
    std::unique_ptr<index::IndexReader> reader;
    std::unique_ptr<search::IndexSearcher> searcher;

    ~Snapshot()
    {
        try {
            searcher.reset();
            if (reader)
                reader->close();
        } catch (CLuceneError &error) {
            qCWarning(lcData) << "closing the search index failed:" << describe(error);
        }
    }
};

void KTSearchUpdate::removeFromIndex(const QString &type, const QString &identifier)
{
    const std::wstring key = QString(type + identifier).toStdWString();
    auto *term = new index::Term(L"id", key.c_str());
    writer.deleteDocuments(term);
    _CLDECDELETE(term);
}

void KTSearchUpdate::addToIndex(const KTApiObject &record)
{
    const QString identifier = record.indexIdentifier();
    if (identifier.isEmpty())
        return;
    const QString type = record.indexObjectType();
    const QString key = type + identifier;
    auto doc = std::make_unique<document::Document>();
    addField(*doc, QStringLiteral("id"), key, false);
    addField(*doc, QStringLiteral("o"), type, false);
    const QVariantMap fields = record.indexFields();
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (field.value().isNull())
            continue;
        const bool tokenized = KTApiObject::indexTypeOfField(field.key()) == KTApiObject::IndexFieldType::Tokenized;
        addField(*doc, field.key(), field.value().toString(), tokenized);
    }
    const std::wstring wideKey = key.toStdWString();
    auto *term = new index::Term(L"id", wideKey.c_str());
    writer.updateDocument(term, doc.get());
    _CLDECDELETE(term);
}

QString KTSearchService::defaultFolder()
{
    return QDir(KTAppPaths::applicationSupport()).filePath(QStringLiteral("lucene.idx"));
}

KTSearchService::KTSearchService(const QString &folder, const QString &language, UpdateBlock rebuild)
    : indexFolder(folder)
    , nativeFolder(QFile::encodeName(folder).toStdString())
    , analyzer(std::make_unique<KTSearchAnalyzer>(language))
    , rebuildBlock(std::move(rebuild))
    , queue(std::make_unique<KTSerialQueue>(QStringLiteral("search.index")))
{
    queue->async([this] { openOrRebuild(); });
    QMutexLocker locker(&liveLock);
    static const bool registered = std::atexit(finishUpdatesAtExit) == 0;
    if (!registered)
        qCWarning(lcData) << "cannot have the search index finish its updates at exit";
    liveServices.append(this);
}

KTSearchService::~KTSearchService()
{
    {
        QMutexLocker locker(&liveLock);
        liveServices.removeOne(this);
    }
    queue.reset();
    current.reset();
}

void KTSearchService::openOrRebuild()
{
    try {
        if (index::IndexReader::indexExists(nativeFolder.c_str())) {
            // Only this process writes the index: a lock left behind is from a run that died.
            if (index::IndexReader::isLocked(nativeFolder.c_str()))
                index::IndexReader::unlock(nativeFolder.c_str());
            std::unique_ptr<index::IndexReader> reader(index::IndexReader::open(nativeFolder.c_str()));
            reader->close();
            prepareForSearch();
            return;
        }
    } catch (CLuceneError &error) {
        qCWarning(lcData) << "the search index at" << indexFolder << "is unreadable, rebuilding it:" << describe(error);
    }
    rebuild();
    prepareForSearch();
}

void KTSearchService::prepareForSearch()
{
    QMutexLocker locker(&searchLock);
    const auto index = snapshot();
    if (!index)
        return;
    try {
        auto *cache = search::FieldCache::DEFAULT();
        if (hasTerms(*index->reader, L"s"))
            cache->getStringIndex(index->reader.get(), L"s");
        if (hasTerms(*index->reader, L"id"))
            cache->getStrings(index->reader.get(), L"id");
    } catch (CLuceneError &error) {
        qCWarning(lcData) << "cannot read the search index:" << describe(error);
    }
}

void KTSearchService::rebuild()
{
    rebuildQueued = false;
    QDir(indexFolder).removeRecursively();
    if (!QDir().mkpath(indexFolder)) {
        qCWarning(lcData) << "cannot create the search index folder" << indexFolder;
        return;
    }
    try {
        index::IndexWriter writer(nativeFolder.c_str(), analyzer.get(), true);
        writer.setMaxBufferedDocs(kFlushBatch);
        KTSearchUpdate update(writer);
        if (rebuildBlock)
            rebuildBlock(update);
        writer.close();
    } catch (CLuceneError &error) {
        qCWarning(lcData) << "rebuilding the search index failed:" << describe(error);
    }
    ++generation;
}

void KTSearchService::bulkUpdate(UpdateBlock block, Dispatcher finishQueue, KTDispatch::Block finish)
{
    queue->async([this, block = std::move(block), finishQueue = std::move(finishQueue), finish = std::move(finish)] {
        try {
            index::IndexWriter writer(nativeFolder.c_str(), analyzer.get(), false);
            writer.setMaxBufferedDocs(kFlushBatch);
            KTSearchUpdate update(writer);
            block(update);
            writer.close();
            ++generation;
        } catch (CLuceneError &error) {
            // The rebuild reads every record from the store, these ones included.
            qCWarning(lcData) << "updating the search index failed, rebuilding it:" << describe(error);
            rebuild();
        }
        prepareForSearch();
        if (finish && finishQueue)
            finishQueue(finish);
    });
}

void KTSearchService::waitForUpdates()
{
    queue->sync([] {});
}

std::shared_ptr<KTSearchService::Snapshot> KTSearchService::snapshot()
{
    const quint64 wanted = generation;
    if (current && current->generation == wanted)
        return current;
    current.reset();
    try {
        auto fresh = std::make_shared<Snapshot>();
        fresh->generation = wanted;
        fresh->reader.reset(index::IndexReader::open(nativeFolder.c_str()));
        fresh->searcher = std::make_unique<search::IndexSearcher>(fresh->reader.get());
        current = std::move(fresh);
    } catch (CLuceneError &error) {
        qCWarning(lcData) << "cannot read the search index:" << describe(error);
        if (!rebuildQueued.exchange(true))
            queue->async([this] { rebuild(); });
    }
    return current;
}

QStringList KTSearchService::search(const QString &format, const QStringList &arguments, const QString &sortField,
                                    bool ascending)
{
    QMutexLocker locker(&searchLock);
    const auto index = snapshot();
    if (!index)
        return {};
    try {
        QString error;
        const auto query = KTSearchQuery::translate(format, arguments, *analyzer, &error);
        if (!error.isEmpty())
            qCWarning(lcData) << "search predicate not understood:" << error;
        if (!query)
            return {};
        CollectAll hits;
        index->searcher->_search(query.get(), nullptr, &hits);
        if (hits.docs.empty())
            return {};
        const std::wstring sortName = sortField.toStdWString();
        if (!hasTerms(*index->reader, sortName.c_str()) || !hasTerms(*index->reader, L"id")) {
            qCWarning(lcData) << "search failed: no recipe has a" << sortField << "or an id in the index";
            return {};
        }
        auto *cache = search::FieldCache::DEFAULT();
        // Sort keys repeat (many recipes share a timestamp): each document holds the position of
        // its key among the field's terms, which are in text order, rather than a copy of it.
        const int32_t *keys = cache->getStringIndex(index->reader.get(), sortName.c_str())->stringIndex->order;
        TCHAR **ids = cache->getStrings(index->reader.get(), L"id")->stringArray;
        // Hits arrive in index order; a stable sort keeps it among equal keys. A document
        // without a key is at position 0, before every key.
        std::stable_sort(hits.docs.begin(), hits.docs.end(), [&](int32_t a, int32_t b) {
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
        QStringList identifiers;
        identifiers.reserve(qsizetype(hits.docs.size()));
        for (const int32_t doc : hits.docs) {
            if (ids[doc] && ids[doc][0])
                identifiers.append(QString::fromWCharArray(ids[doc] + 1));
        }
        return identifiers;
    } catch (CLuceneError &failure) {
        qCWarning(lcData) << "search failed:" << describe(failure);
        return {};
    }
}

void KTSearchService::waitForEveryUpdate()
{
    QMutexLocker locker(&liveLock);
    for (KTSearchService *service : std::as_const(liveServices))
        service->waitForUpdates();
}
