#pragma once

#include "search/KTSearchAnalyzer.h"

// The search analyzer with one deliberate leak per stream it hands out, for the leak canary
// only: the leaking frames are ours, called from inside CLucene, as the app's analyzer is.
class LeakyAnalyzer : public KTSearchAnalyzer
{
public:
    using KTSearchAnalyzer::KTSearchAnalyzer;

    lucene::analysis::TokenStream *tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;
    lucene::analysis::TokenStream *reusableTokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;
};

// Allocates and forgets one block; its name is what the canary looks for in the leak report.
void leakFromTheSearchAnalyzer();
