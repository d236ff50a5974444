#pragma once

#include <string>

#include <CLucene.h>

struct sb_stemmer;

// Stems each token with the Snowball stemmer of a language, in UTF-8. The contrib
// SnowballFilter narrows every character to one byte, which garbles anything past ASCII.
class KTStemFilter : public lucene::analysis::TokenFilter
{
public:
    // Without a stemmer for the language tokens pass unchanged.
    KTStemFilter(lucene::analysis::TokenStream *input, bool ownsInput, const std::string &language);
    ~KTStemFilter() override;

    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
    const lucene::analysis::TokenStream *source() const { return input; }

private:
    sb_stemmer *stemmer;
};
