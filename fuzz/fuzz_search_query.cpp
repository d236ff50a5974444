// libFuzzer target: arbitrary bytes, read as text typed into the search box, go through the
// keyword predicate and the index query over a small catalogue; the same text is also taken
// as a predicate of its own, its words as the arguments. No input may crash or hang a search,
// nor find a document that is not in the index.
#include "core/KTDataManager.h"
#include "core/KTKeywordPredicate.h"
#include "core/KTSearchService.h"
#include "model/KTRecipe.h"
#include "model/store/KTCoreDataStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
QSet<QString> indexed;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "fuzz_search_query: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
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
    static QTemporaryDir home(QDir::temp().filePath(QStringLiteral("savorlane-fuzz-XXXXXX")));
    if (!home.isValid())
        fail(QStringLiteral("cannot make a data root: ") + home.errorString());
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    // Keep the run away from the desktop's credential store.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    static int argc = 1;
    static char name[] = "fuzz_search_query";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the run ends in exit(), with queues still referring to it.
    new QCoreApplication(argc, argv);

    KTDataManager::initialize();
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
