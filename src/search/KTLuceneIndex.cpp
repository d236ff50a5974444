/*
 * Keeps a CLucene index in a folder and answers predicate searches with sorted identifiers.
 * rebuild() and update() fill an IndexWriter, close it and bump generation. Searches read through
 * a Snapshot, a reader and searcher opened for one generation and replaced once that number has
 * moved on. searchLock guards the snapshot, and prepareForSearch() takes it after a change to load
 * the fields ahead of the next search.
 */
#include "KTLuceneIndex.h"

#include "KTSearchAnalyzer.h"
#include "KTSearchQuery.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

#include <CLucene.h>
#include <CLucene/search/FieldCache.h>

using namespace lucene;

namespace {
// The data layer's category: the module has no link to the library that defines it.
Q_LOGGING_CATEGORY(lcIndex, "savorlane.data")

// Documents are flushed to the index files in batches of this many.
constexpr int32_t kFlushBatch = 50;

int fieldConfig(bool tokenized)
{
    // The flags are separate enums; combining them as ints keeps C++20 quiet.
    return int(document::Field::STORE_YES) | int(tokenized ? document::Field::INDEX_TOKENIZED : document::Field::INDEX_UNTOKENIZED);
}

// The document takes ownership of the new Field, so it is not deleted here.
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
    // Terms are ordered by field, then text, so an empty text starts the enumeration at the
    // field's first term. If the field has none, the enumeration stands on a later field or at its
    // end, which the name comparison below tells apart.
    auto *start = new index::Term(field, L"");
    index::TermEnum *terms = reader.terms(start);
    _CLDECDELETE(start);
    // Passing false takes no extra reference, so this term must not be released, and it is used
    // only while the enumeration is open.
    const index::Term *first = terms->term(false);
    const bool found = first && wcscmp(first->field(), field) == 0;
    terms->close();
    _CLDELETE(terms);
    return found;
}

// Gathers the number of every matching document, with no limit and no ranking, since search()
// sorts by a field instead of by score.
class CollectAll : public search::HitCollector
{
public:
    void collect(const int32_t doc, const float_t) override { docs.push_back(doc); }
    std::vector<int32_t> docs;
};

// Holds the IndexWriter by reference, so it must not outlive the writer it was made with.
class LuceneWriter : public KTIndexWriter
{
public:
    explicit LuceneWriter(index::IndexWriter &writer) : writer(writer) {}

    void remove(const QString &key) override
    {
        const std::wstring wideKey = key.toStdWString();
        auto *term = new index::Term(L"id", wideKey.c_str());
        // The id is stored untokenized, so the term matches the whole key exactly.
        writer.deleteDocuments(term);
        _CLDECDELETE(term);
    }

    void put(const KTIndexDocument &document) override
    {
        auto doc = std::make_unique<document::Document>();
        addField(*doc, QStringLiteral("id"), document.key, false);
        addField(*doc, QStringLiteral("o"), document.type, false);
        for (const KTIndexField &field : document.fields)
            addField(*doc, field.name, field.value, field.tokenized);
        const std::wstring wideKey = document.key.toStdWString();
        auto *term = new index::Term(L"id", wideKey.c_str());
        // Deletes the documents with this id before adding the new one, so putting the same key
        // twice leaves one document.
        writer.updateDocument(term, doc.get());
        _CLDECDELETE(term);
    }

private:
    index::IndexWriter &writer;
};
}

struct KTLuceneIndex::Snapshot {
    quint64 generation = 0;
    std::unique_ptr<index::IndexReader> reader;
    std::unique_ptr<search::IndexSearcher> searcher;

    ~Snapshot()
    {
        // The searcher goes before the reader it uses. The catch keeps a failed close from leaving
        // the destructor, which would end the program.
        try {
            searcher.reset();
            if (reader)
                reader->close();
        } catch (CLuceneError &error) {
            qCWarning(lcIndex) << "closing the search index failed:" << describe(error);
        }
    }
};

// The later members read options, not the moved-from parameter, so options has to stay declared
// before them.
KTLuceneIndex::KTLuceneIndex(Options given)
    : options(std::move(given))
    , nativeFolder(QFile::encodeName(options.folder).toStdString())
    , analyzer(std::make_unique<KTSearchAnalyzer>(options.language, options.stopWords))
{
}

KTLuceneIndex::~KTLuceneIndex() = default;

void KTLuceneIndex::openOrRebuild()
{
    try {
        if (index::IndexReader::indexExists(nativeFolder.c_str())) {
            // Only this process writes the index: a lock left behind is from a run that died.
            if (index::IndexReader::isLocked(nativeFolder.c_str()))
                index::IndexReader::unlock(nativeFolder.c_str());
            // Opened only as a test: a damaged index throws here, and the handler leads on to the
            // rebuild.
            std::unique_ptr<index::IndexReader> reader(index::IndexReader::open(nativeFolder.c_str()));
            reader->close();
            prepareForSearch();
            return;
        }
    } catch (CLuceneError &error) {
        qCWarning(lcIndex) << "the search index at" << options.folder << "is unreadable, rebuilding it:" << describe(error);
    }
    rebuild();
    prepareForSearch();
}

void KTLuceneIndex::prepareForSearch()
{
    QMutexLocker locker(&searchLock);
    const auto index = snapshot();
    if (!index)
        return;
    try {
        auto *cache = search::FieldCache::DEFAULT();
        // The field cache belongs to one reader, so a new snapshot has to fill it again.
        if (hasTerms(*index->reader, L"s"))
            cache->getStringIndex(index->reader.get(), L"s");
        if (hasTerms(*index->reader, L"id"))
            cache->getStrings(index->reader.get(), L"id");
    } catch (CLuceneError &error) {
        qCWarning(lcIndex) << "cannot read the search index:" << describe(error);
    }
}

void KTLuceneIndex::rebuild()
{
    // Cleared before the work starts, so that a read failure noticed from now on can queue another
    // rebuild.
    rebuildQueued = false;
    QDir(options.folder).removeRecursively();
    if (!QDir().mkpath(options.folder)) {
        qCWarning(lcIndex) << "cannot create the search index folder" << options.folder;
        return;
    }
    try {
        // The last argument, true, creates a new index; update() passes false to add to the
        // existing one.
        index::IndexWriter writer(nativeFolder.c_str(), analyzer.get(), true);
        writer.setMaxBufferedDocs(kFlushBatch);
        LuceneWriter changes(writer);
        if (options.rebuild)
            options.rebuild(changes);
        writer.close();
    } catch (CLuceneError &error) {
        qCWarning(lcIndex) << "rebuilding the search index failed:" << describe(error);
    }
    // Bumped even when filling failed, so the next snapshot opens what is now in the folder
    // instead of keeping a reader on the removed files.
    ++generation;
}

void KTLuceneIndex::update(const Fill &changes)
{
    try {
        index::IndexWriter writer(nativeFolder.c_str(), analyzer.get(), false);
        writer.setMaxBufferedDocs(kFlushBatch);
        LuceneWriter luceneChanges(writer);
        changes(luceneChanges);
        writer.close();
        // Counted only after close() has committed the changes; a search before that still uses
        // the old snapshot.
        ++generation;
    } catch (CLuceneError &error) {
        // The rebuild reads every record from the store, these ones included.
        qCWarning(lcIndex) << "updating the search index failed, rebuilding it:" << describe(error);
        rebuild();
    }
    prepareForSearch();
}

// Gives the snapshot for the current generation, or null when the index cannot be opened. The
// caller must hold searchLock, because current is replaced here.
std::shared_ptr<KTLuceneIndex::Snapshot> KTLuceneIndex::snapshot()
{
    // Read once, before opening. If a commit moves generation from 4 to 5 while the reader opens,
    // the snapshot is marked 4 and the next call opens a new one.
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
        qCWarning(lcIndex) << "cannot read the search index:" << describe(error);
        // exchange() returns the previous value, so repeated failures queue a single rebuild until
        // that one starts.
        if (!rebuildQueued.exchange(true) && options.enqueue)
            options.enqueue([this] { rebuild(); });
    }
    return current;
}

QStringList KTLuceneIndex::search(const QString &format, const QStringList &arguments, const QString &sortField,
                                  bool ascending)
{
    QMutexLocker locker(&searchLock);
    const auto index = snapshot();
    if (!index)
        return {};
    try {
        QString error;
        const auto query = KTSearchQuery::translate(format, arguments, *analyzer, &error);
        // An error is only logged; the search ends when no query came back.
        if (!error.isEmpty())
            qCWarning(lcIndex) << "search predicate not understood:" << error;
        if (!query)
            return {};
        CollectAll hits;
        index->searcher->_search(query.get(), nullptr, &hits);
        if (hits.docs.empty())
            return {};
        const std::wstring sortName = sortField.toStdWString();
        // Both fields are read from the field cache below, so both need at least one term first.
        if (!hasTerms(*index->reader, sortName.c_str()) || !hasTerms(*index->reader, L"id")) {
            qCWarning(lcIndex) << "search failed: no recipe has a" << sortField << "or an id in the index";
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
            // Descending swaps the operands instead of reversing the result, so equal keys keep
            // index order both ways. With positions 2, 0, 1, ascending gives 0, 1, 2 and
            // descending 2, 1, 0, which puts documents without a key last.
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
        QStringList identifiers;
        identifiers.reserve(qsizetype(hits.docs.size()));
        for (const int32_t doc : hits.docs) {
            // The first character of the stored id is left out of the result, so "x12" comes back
            // as "12". The check skips documents with a missing or empty id, where there is no
            // character to step over.
            if (ids[doc] && ids[doc][0])
                identifiers.append(QString::fromWCharArray(ids[doc] + 1));
        }
        return identifiers;
    } catch (CLuceneError &failure) {
        qCWarning(lcIndex) << "search failed:" << describe(failure);
        return {};
    }
}
