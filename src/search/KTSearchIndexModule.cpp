// The entry point of libsavorlane_index.so, the module the search service loads on the index's
// first use, so that CLucene's libraries stay out of the launch.
#include "KTLuceneIndex.h"

extern "C" __attribute__((visibility("default"))) KTSearchIndex *kt_search_index_open(const KTSearchIndex::Options &options)
{
    // Nothing may leave the module as an exception; the service then searches nothing.
    try {
        return new KTLuceneIndex(options);
    } catch (...) {
        return nullptr;
    }
}
