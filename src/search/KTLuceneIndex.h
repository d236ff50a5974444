#pragma once

#include "KTSearchIndex.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <string>

class KTSearchAnalyzer;

// The recipe index in CLucene: documents with the analysis of KTSearchAnalyzer, queries from
// KTSearchQuery. Failures are logged and give empty results; none leaves as an exception.
class KTLuceneIndex : public KTSearchIndex
{
public:
    explicit KTLuceneIndex(Options options);
    ~KTLuceneIndex() override;

    void openOrRebuild() override;
    void update(const Fill &changes) override;
    QStringList search(const QString &format, const QStringList &arguments, const QString &sortField,
                       bool ascending) override;

private:
    struct Snapshot;

    // Opens the index as it now stands and reads its sort and identifier fields, so that the
    // first search after a change does not pay for it.
    void prepareForSearch();
    void rebuild();
    std::shared_ptr<Snapshot> snapshot();

    Options options;
    std::string nativeFolder;
    std::unique_ptr<KTSearchAnalyzer> analyzer;
    // Bumped by every commit, so the next search reads the index afresh.
    std::atomic<quint64> generation{1};
    std::atomic<bool> rebuildQueued{false};
    QMutex searchLock;
    std::shared_ptr<Snapshot> current;
};
