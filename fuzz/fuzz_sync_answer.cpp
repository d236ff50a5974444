// libFuzzer target: arbitrary bytes as the body of a "recipes/available" answer. The array
// reader splits them and parses every element on its own threads, and the bytes are also
// parsed as one object. No input may crash, hang or read outside the body; an element is an
// object or nothing.
#include "server/KTJsonArrayReader.h"
#include "server/KTJsonVariant.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant object = KTJsonVariant::parseObject(body);
    if (object.isValid() && object.typeId() != QMetaType::QVariantMap)
        std::abort();
    if (const auto reader = KTJsonArrayReader::open(body)) {
        for (qsizetype index = 0; index < reader->size(); ++index) {
            const QVariant element = reader->next();
            if (element.isValid() && element.typeId() != QMetaType::QVariantMap) {
                std::fprintf(stderr, "fuzz_sync_answer: element %lld is no object\n", static_cast<long long>(index));
                std::abort();
            }
        }
    }
    return 0;
}
