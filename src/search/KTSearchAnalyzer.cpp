/*
 * Routes each field to one of two analyzers: key fields pass whole through the keyword analyzer,
 * and other fields go through the standard analyzer with a stemming filter on top. The constructor
 * builds the stop-word table that the standard analyzer reads.
 */
#include "KTSearchAnalyzer.h"

#include "KTStemFilter.h"

namespace {
bool isKeyField(const TCHAR *field)
{
    return field && (wcscmp(field, L"id") == 0 || wcscmp(field, L"o") == 0 || wcscmp(field, L"s") == 0);
}
}

KTSearchAnalyzer::KTSearchAnalyzer(const QString &language, const QStringList &stopWords)
    : stemmerLanguage(language)
    , stemmerName(language.toStdString())
    , keyword(std::make_unique<lucene::analysis::KeywordAnalyzer>())
{
    for (const QString &word : stopWords)
        words.push_back(word.toStdWString());
    // The pointers are taken in a second loop because growing `words` can move its strings, which
    // would leave earlier c_str() results dangling.
    for (const auto &word : words)
        wordPointers.push_back(word.c_str());
    // The null marks the end of the list, since no count is passed.
    wordPointers.push_back(nullptr);
    text = std::make_unique<lucene::analysis::standard::StandardAnalyzer>(wordPointers.data());
}

KTSearchAnalyzer::~KTSearchAnalyzer() = default;

lucene::analysis::TokenStream *KTSearchAnalyzer::tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader)
{
    if (isKeyField(fieldName))
        return keyword->tokenStream(fieldName, reader);
    return new KTStemFilter(text->tokenStream(fieldName, reader), true, stemmerName);
}

lucene::analysis::TokenStream *KTSearchAnalyzer::reusableTokenStream(const TCHAR *fieldName, lucene::util::Reader *reader)
{
    if (isKeyField(fieldName))
        return keyword->reusableTokenStream(fieldName, reader);
    // The standard analyzer keeps its own stream per thread; ours wraps it without owning it.
    lucene::analysis::TokenStream *input = text->reusableTokenStream(fieldName, reader);
    auto *saved = static_cast<KTStemFilter *>(getPreviousTokenStream());
    // A saved filter is reused only while it wraps this very stream.
    if (saved && saved->source() == input)
        return saved;
    saved = new KTStemFilter(input, false, stemmerName);
    setPreviousTokenStream(saved);
    return saved;
}
