// libFuzzer target: arbitrary bytes, read as text typed into the search box, go through the
// keyword predicate and the index query over a small catalogue; the same text is also taken
// as a predicate of its own, its words as the arguments. No input may crash or hang a search,
// nor find a document that is not in the index.
#include "FuzzSupport.h"
#include "core/KTDataManager.h"
#include "search/KTKeywordPredicate.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"

#include <QRegularExpression>
#include <QSet>

namespace {
QSet<QString> indexed;

[[noreturn]] void fail(const QString &what)
{
    FuzzSupport::fail("fuzz_search_query", what);
}

void checkHits(const QStringList &identifiers, const QString &input)
{
    for (const QString &identifier : identifiers) {
        if (!indexed.contains(identifier))
            fail(QStringLiteral("\"%1\" found \"%2\", which is not in the index").arg(input.left(80), identifier));
    }
}

void addRecipe(const char *uuid, const char *name, const char *description, const char *ingredients)
{
    KTRecipe::importFromDictionary({{QStringLiteral("uuid"), QString::fromLatin1(uuid)},
                                    {QStringLiteral("name"), QString::fromUtf8(name)},
                                    {QStringLiteral("description"), QString::fromUtf8(description)},
                                    {QStringLiteral("ingredients_text"), QString::fromUtf8(ingredients)}},
                                   KTDataManager::context());
    indexed.insert(QString::fromLatin1(uuid));
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::startApplication("fuzz_search_query");
    if (!KTCoreDataStack::isSetUp() || !KTDataManager::searchService())
        fail(QStringLiteral("the store or the index did not open"));
    addRecipe("u-soup", "Chicken Noodle Soup", "A warm bowl (for cold days): \"really\"", "chicken, egg noodles, carrots");
    addRecipe("u-stew", "Beef Stew AND Dumplings", "Slow cooked * with red wine", "beef chuck; onions; t:thyme");
    addRecipe("u-borscht", "Борщ украинский", "Свекла и капуста", "свекла");
    addRecipe("u-ramen", "醤油ラーメン", "Shoyu ramen with ajitama", "麺, 醤油, egg");
    if (!KTDataManager::save())
        fail(QStringLiteral("the catalogue was not saved"));
    KTDataManager::searchService()->waitForUpdates();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto service = KTDataManager::searchService();
    if (!text.trimmed().isEmpty()) {
        const auto predicate = KTKeywordPredicate::fromKeywords(text);
        checkHits(service->search(predicate.format, predicate.arguments, QStringLiteral("s")), text);
    }
    static const QRegularExpression separators(QStringLiteral("\\s+"));
    checkHits(service->search(text, text.split(separators, Qt::SkipEmptyParts), QStringLiteral("s")), text);
    return 0;
}
