/*
 * Chooses the index language and turns field text into search terms. The language name selects
 * both the stop word resource and the stemmer. Text fields run through the standard analyzer and
 * then a stem filter, while key fields go to the keyword analyzer untouched. Indexing and querying
 * need the same language, or their stems would not meet.
 */
#include "KTSearchAnalyzer.h"

#include "KTStemFilter.h"

#include <QFile>
#include <QLocale>

namespace {
const QHash<QString, QString> &snowballLanguages()
{
    static const QHash<QString, QString> languages{
        {QStringLiteral("da"), QStringLiteral("danish")},     {QStringLiteral("de"), QStringLiteral("german")},
        {QStringLiteral("es"), QStringLiteral("spanish")},    {QStringLiteral("fi"), QStringLiteral("finnish")},
        {QStringLiteral("fr"), QStringLiteral("french")},     {QStringLiteral("it"), QStringLiteral("italian")},
        {QStringLiteral("nl"), QStringLiteral("dutch")},      {QStringLiteral("no"), QStringLiteral("norwegian")},
        {QStringLiteral("pt"), QStringLiteral("portuguese")}, {QStringLiteral("ru"), QStringLiteral("russian")},
        {QStringLiteral("sv"), QStringLiteral("swedish")},
    };
    return languages;
}

bool isKeyField(const TCHAR *field)
{
    return field && (wcscmp(field, L"id") == 0 || wcscmp(field, L"o") == 0 || wcscmp(field, L"s") == 0);
}
}

QString KTSearchAnalyzer::languageFor(const QString &preferredLanguage)
{
    // Only the part before the first "-" or "_" counts: "pt-BR" gives "pt" and so "portuguese",
    // while "ja-JP" has no entry and gives "english".
    const QString code = preferredLanguage.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    return snowballLanguages().value(code, QStringLiteral("english"));
}

QString KTSearchAnalyzer::deviceLanguage()
{
    // With no language reported, value(0) is an empty string, which also ends as English.
    return languageFor(QLocale::system().uiLanguages().value(0));
}

QStringList KTSearchAnalyzer::stopWords(const QString &language)
{
    QFile file(QStringLiteral(":/stopwords/") + language + QStringLiteral(".txt"));
    // A language without a word list is analysed with no stop words.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            result.append(word);
    }
    return result;
}

KTSearchAnalyzer::KTSearchAnalyzer(const QString &language)
    : stemmerLanguage(language)
    , stemmerName(language.toStdString())
    , keyword(std::make_unique<lucene::analysis::KeywordAnalyzer>())
{
    for (const QString &word : stopWords(language))
        words.push_back(word.toStdWString());
    // Pointers are taken after the last word is in: a growing vector moves its strings and would
    // leave earlier pointers dangling.
    for (const auto &word : words)
        wordPointers.push_back(word.c_str());
    // The analyzer is given no count; this null marks the end of the list.
    wordPointers.push_back(nullptr);
    text = std::make_unique<lucene::analysis::standard::StandardAnalyzer>(wordPointers.data());
}

KTSearchAnalyzer::~KTSearchAnalyzer() = default;

lucene::analysis::TokenStream *KTSearchAnalyzer::tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader)
{
    if (isKeyField(fieldName))
        return keyword->tokenStream(fieldName, reader);
    // A fresh stream for the caller to delete, so here the filter owns the one it wraps.
    return new KTStemFilter(text->tokenStream(fieldName, reader), true, stemmerName);
}

lucene::analysis::TokenStream *KTSearchAnalyzer::reusableTokenStream(const TCHAR *fieldName, lucene::util::Reader *reader)
{
    if (isKeyField(fieldName))
        return keyword->reusableTokenStream(fieldName, reader);
    // The standard analyzer keeps its own stream per thread; ours wraps it without owning it.
    lucene::analysis::TokenStream *input = text->reusableTokenStream(fieldName, reader);
    // The cast holds because this method stores nothing but a KTStemFilter in that slot.
    auto *saved = static_cast<KTStemFilter *>(getPreviousTokenStream());
    // The saved filter is good only while it wraps the very stream the standard analyzer handed
    // back; otherwise a new one takes its place.
    if (saved && saved->source() == input)
        return saved;
    saved = new KTStemFilter(input, false, stemmerName);
    setPreviousTokenStream(saved);
    return saved;
}
