/*
 * Lowercases each token of the wrapped stream and, where a stemmer exists for the language,
 * replaces it with its Snowball stem.
 */
#include "KTStemFilter.h"

#include <QString>

#include <CLucene/snowball/libstemmer.h>

KTStemFilter::KTStemFilter(lucene::analysis::TokenStream *input, bool ownsInput, const std::string &language)
    : TokenFilter(input, ownsInput)
    , stemmer(sb_stemmer_new(language.c_str(), "UTF_8"))
{
}

KTStemFilter::~KTStemFilter()
{
    if (stemmer)
        sb_stemmer_delete(stemmer);
}

lucene::analysis::Token *KTStemFilter::next(lucene::analysis::Token *token)
{
    if (!input->next(token))
        return nullptr;
    const QString term = QString::fromWCharArray(token->termBuffer(), int(token->termLength())).toLower();
    QString result = term;
    // An unknown language leaves stemmer null, and the token is then only lowercased.
    if (stemmer) {
        const QByteArray utf8 = term.toUtf8();
        const sb_symbol *stemmed = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol *>(utf8.constData()), int(utf8.size()));
        // The stem lies in the stemmer's own buffer, which the next sb_stemmer_stem call
        // overwrites, so it is copied out here.
        if (stemmed)
            result = QString::fromUtf8(reinterpret_cast<const char *>(stemmed), sb_stemmer_length(stemmer));
    }
    const std::wstring wide = result.toStdWString();
    token->setText(wide.c_str(), int32_t(wide.size()));
    return token;
}
