#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include <CLucene.h>

// The analysis of the recipe index and of query words: the standard tokenizer, lower-casing,
// the stop words of one language and its Snowball stemmer. The untokenized fields ("id",
// "o", "s") are kept whole, so the query parser never splits a document key.
class KTSearchAnalyzer : public lucene::analysis::Analyzer
{
public:
    // A Snowball language and its stop words (KTSearchLanguage has both).
    KTSearchAnalyzer(const QString &language, const QStringList &stopWords);
    ~KTSearchAnalyzer() override;

    QString language() const { return stemmerLanguage; }

    lucene::analysis::TokenStream *tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;
    // The index writer's way: one stream per thread, kept by the analyzer and reset for each field.
    lucene::analysis::TokenStream *reusableTokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;

private:
    QString stemmerLanguage;
    std::string stemmerName;
    // The analyzers keep pointers into these words, so they live as long as this object.
    std::vector<std::wstring> words;
    std::vector<const TCHAR *> wordPointers;
    std::unique_ptr<lucene::analysis::standard::StandardAnalyzer> text;
    std::unique_ptr<lucene::analysis::KeywordAnalyzer> keyword;
};
