#include "LeakyAnalyzer.h"

#include <cstdlib>
#include <cstring>

namespace {
// Written through, so the compiler cannot drop the allocation, then overwritten: nothing
// reachable points at the block afterwards.
void *volatile lastBlock = nullptr;
}

__attribute__((noinline)) void leakFromTheSearchAnalyzer()
{
    lastBlock = std::malloc(4093);
    std::memset(lastBlock, 0x5a, 4093);
    lastBlock = nullptr;
}

lucene::analysis::TokenStream *LeakyAnalyzer::tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader)
{
    leakFromTheSearchAnalyzer();
    return KTSearchAnalyzer::tokenStream(fieldName, reader);
}

lucene::analysis::TokenStream *LeakyAnalyzer::reusableTokenStream(const TCHAR *fieldName, lucene::util::Reader *reader)
{
    leakFromTheSearchAnalyzer();
    return KTSearchAnalyzer::reusableTokenStream(fieldName, reader);
}
