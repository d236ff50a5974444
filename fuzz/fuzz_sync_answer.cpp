// libFuzzer target: arbitrary bytes as the body of a "recipes/available" answer. The array
// reader takes them in pieces (the first byte sets their size, as a transfer would cut them),
// splits them and parses every element on its own thread, and the bytes are also parsed as one
// object, alone and with the member names cached over the whole run. No input may crash, hang
// or read outside the body; an element is an object or nothing; neither the pieces nor the
// cache make a difference to what is parsed.
#include "network/KTJsonArrayReader.h"
#include "network/KTJsonVariant.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant object = KTJsonVariant::parseObject(body);
    if (object.isValid() && object.typeId() != QMetaType::QVariantMap)
        std::abort();
    static KTJsonVariant::KeyCache keys;
    if (KTJsonVariant::parseObject(body, &keys) != object) {
        std::fprintf(stderr, "fuzz_sync_answer: the cached names change the object\n");
        std::abort();
    }
    const auto whole = KTJsonArrayReader::open(body);
    auto pieces = KTJsonArrayReader::streaming();
    const qsizetype piece = size > 0 ? data[0] % 16 + 1 : 1;
    for (qsizetype at = 0; at < body.size(); at += piece)
        pieces->append(QByteArrayView(body.constData() + at, std::min(piece, body.size() - at)));
    if (pieces->finish() != bool(whole)) {
        std::fprintf(stderr, "fuzz_sync_answer: pieces of %lld bytes judge the body differently\n", static_cast<long long>(piece));
        std::abort();
    }
    if (!whole)
        return 0;
    if (pieces->size() != whole->size())
        std::abort();
    for (qsizetype index = 0; index < whole->size(); ++index) {
        const QVariant element = whole->next();
        if (element.isValid() && element.typeId() != QMetaType::QVariantMap) {
            std::fprintf(stderr, "fuzz_sync_answer: element %lld is no object\n", static_cast<long long>(index));
            std::abort();
        }
        if (pieces->next() != element)
            std::abort();
    }
    return 0;
}
