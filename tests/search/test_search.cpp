/*
 * Checks keyword search from the words a user types to the recipe names that come back, with the
 * predicate builder and the language choice tested on their own first. The fixture fills the store
 * with a small known catalogue, and saving it feeds the index that the queries run against.
 * Answers arrive through callbacks on the dispatch queues, so a test has to save, wait for the
 * index, start the search and then drain the main queue, in that order. The last tests run child
 * processes that share a home folder, to show what happens to the index across a restart.
 */
#include "core/KTDataManager.h"
#include "search/KTKeywordPredicate.h"
#include "search/KTSearchLanguage.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "platform/KTDispatch.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>

#include <optional>

namespace {
// Builds a dictionary in the form the recipe import takes. The uuid, ingredients and timestamp may
// be nullptr, and their keys are then absent rather than present with an empty value, which is how
// the catalogue below gets a recipe without a uuid.
QVariantMap recipe(const char *uuid, const char *name, const char *description, const char *ingredients, const char *updated)
{
    QVariantMap dictionary{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("description"), QString::fromUtf8(description)}};
    if (uuid)
        dictionary.insert(QStringLiteral("uuid"), QString::fromLatin1(uuid));
    if (ingredients)
        dictionary.insert(QStringLiteral("ingredients_text"), QString::fromUtf8(ingredients));
    // The timestamp is not a plain string but a nested map that names its type next to the text.
    if (updated)
        dictionary.insert(QStringLiteral("updated"), QVariantMap{{QStringLiteral("__type__"), QStringLiteral("date")},
                                                                 {QStringLiteral("data"), QString::fromLatin1(updated)}});
    return dictionary;
}

// The save has to come first, because it is what gives the index something to update; a query made
// before the wait could still see the old index. A failed assertion in here returns from this
// helper only, and the calling test goes on.
void saveAndWaitForIndex()
{
    ASSERT_TRUE(KTDataManager::save());
    KTDataManager::searchService()->waitForUpdates();
}

// Collects what one callback receives, from whichever queue it runs on.
struct Answer {
    QMutex lock;
    int calls = 0;
    QStringList names;

    // The returned function keeps a pointer to this object, so an Answer must stay alive until the
    // queue that may call it has been drained.
    KTDataManager::KeywordCallback callback()
    {
        return [this](const QList<std::shared_ptr<KTRecipe>> &recipes) {
            QMutexLocker locker(&lock);
            ++calls;
            // A recipe without a name is recorded as an empty string, so it still shows up as an
            // unexpected result instead of vanishing from the list.
            for (const auto &recipe : recipes)
                names.append(recipe->name().value_or(QString()));
        };
    }
};

// Turns the asynchronous search into a plain call by draining the main queue before it reads the
// answer. The checks are EXPECT rather than ASSERT because a fatal assertion cannot be used in a
// function that returns a value.
QStringList search(const QString &text)
{
    Answer answer;
    KTDataManager::recipeKeywordSearch(text, answer.callback());
    EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30))) << text.toStdString();
    // Exactly one call is required even when nothing matches: an empty result must be delivered,
    // not dropped.
    EXPECT_EQ(answer.calls, 1) << text.toStdString();
    return answer.names;
}

// A catalogue small enough to know every answer: the timestamps order the results.
class RecipeSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDataManager::initialize();
        // The tests of this fixture share one store when they run in one process, so whatever an
        // earlier test left behind is deleted before the catalogue is imported.
        for (const auto &stored : KTDataManager::context().executeFetch(KTFetchRequest{KTRecipe::entityName(), std::nullopt, {}, 0}))
            KTDataManager::context().deleteObject(stored);
        // The entries are deliberately not in timestamp order. A search for soup must give the
        // tomato recipe of 2013 before the noodle soup of 2014, although the noodle soup is
        // imported first.
        const QList<QVariantMap> catalogue{
            recipe("u-soup", "Chicken Noodle Soup", "A warm bowl for cold days", "chicken thighs, egg noodles, carrots", "2014-03-05T17:04:09"),
            recipe("u-tomato", "Roasted Tomato Soups", "Roasted tomatoes with basil", nullptr, "2013-01-01T00:00:00"),
            recipe("u-stew", "Beef Stew", "Slow cooked with red wine", "beef chuck, onions", "2015-06-01T12:00:00"),
            recipe("u-borscht", "Борщ украинский", "Свекла и капуста", nullptr, "2012-01-01T00:00:00"),
            recipe(nullptr, "Legacy Chicken Pie", "Converted from the old layout", nullptr, "2011-01-01T00:00:00"),
        };
        for (const auto &dictionary : catalogue)
            KTRecipe::importFromDictionary(dictionary, KTDataManager::context());
        // This save is separate from the one below so that the soup is already indexed when the
        // grilled chicken, which has the same timestamp, is added.
        saveAndWaitForIndex();
        // Same timestamp as the soup, added later: index order puts it after the soup.
        KTRecipe::importFromDictionary(recipe("u-grill", "Grilled Chicken", "Smoky and quick", "chicken breast", "2014-03-05T17:04:09"),
                                       KTDataManager::context());
        saveAndWaitForIndex();
    }
};
}

TEST(KeywordPredicate, OneGroupOfFourArgumentsPerWordInTheirOrder)
{
    const auto predicate = KTKeywordPredicate::fromKeywords(QStringLiteral("chicken soup"));
    // The comparison is exact, including the two spaces before AND and the one at the end, so a
    // change of spacing in the builder fails here too.
    EXPECT_EQ(predicate.format, QStringLiteral("(t LIKE[c] %@ OR v LIKE[c] %@ OR t LIKE[c] %@ OR v LIKE[c] %@)  AND "
                                               "(t LIKE[c] %@ OR v LIKE[c] %@ OR t LIKE[c] %@ OR v LIKE[c] %@) "));
    // Each word fills its four places as prefix for t, prefix for v, plain for t, plain for v. Two
    // words therefore give eight arguments, and those of the first word come first.
    EXPECT_EQ(predicate.arguments, (QStringList{QStringLiteral("chicken*"), QStringLiteral("chicken*"), QStringLiteral("chicken"),
                                                QStringLiteral("chicken"), QStringLiteral("soup*"), QStringLiteral("soup*"),
                                                QStringLiteral("soup"), QStringLiteral("soup")}));

    // Runs of spaces, tabs and newlines count as one separator, and those at either end add no
    // empty word. Three words give 3 x 4 = 12 arguments, and those from index 8 on belong to the
    // third.
    const auto spaced = KTKeywordPredicate::fromKeywords(QStringLiteral("  beef   stew\n\twine \n"));
    EXPECT_EQ(spaced.format.count(QStringLiteral("(t LIKE[c]")), 3);
    EXPECT_EQ(spaced.arguments.size(), 12);
    EXPECT_EQ(spaced.arguments.mid(8), (QStringList{QStringLiteral("wine*"), QStringLiteral("wine*"), QStringLiteral("wine"),
                                                    QStringLiteral("wine")}));
}

TEST(SearchAnalyzer, LanguageOfTheFirstPreferredLanguageWithItsStopWords)
{
    // The region may follow a hyphen or an underscore and does not affect the result. Languages
    // without an entry of their own fall back to English, as do the empty string and nb, although
    // no gives Norwegian.
    const struct {
        const char *preferred;
        const char *language;
    } cases[] = {{"da", "danish"}, {"de-CH", "german"}, {"es_MX", "spanish"}, {"fi", "finnish"}, {"fr-CA", "french"},
                 {"it", "italian"}, {"nl-BE", "dutch"}, {"no", "norwegian"}, {"pt-BR", "portuguese"}, {"ru", "russian"},
                 {"sv-SE", "swedish"}, {"en-GB", "english"}, {"ja-JP", "english"}, {"nb", "english"}, {"", "english"}};
    for (const auto &c : cases) {
        const QString language = KTSearchLanguage::languageFor(QString::fromLatin1(c.preferred));
        EXPECT_EQ(language, QString::fromLatin1(c.language)) << c.preferred;
        // The size check catches a language whose name is right but whose word list could not be
        // loaded; it covers the English fallback as well.
        EXPECT_GE(KTSearchLanguage::stopWords(language).size(), 20) << "bundled stop words of " << c.language;
    }
}

TEST_F(RecipeSearch, EveryWordMatchesByPrefixOrStemInTimestampOrder)
{
    // A recipe must match every word, but the words may come from different fields: carrots is
    // only in the ingredients and basil only in a description. The word chick needs the prefix
    // match, while soups finds Soup only through the stem. The search for stew lamb is empty
    // because no recipe mentions lamb, and pie is empty because the one pie was imported without a
    // uuid.
    const struct {
        const char *text;
        QStringList names;
    } cases[] = {
        {"chicken", {QStringLiteral("Chicken Noodle Soup"), QStringLiteral("Grilled Chicken")}},
        {"CHICKEN", {QStringLiteral("Chicken Noodle Soup"), QStringLiteral("Grilled Chicken")}},
        {"chick", {QStringLiteral("Chicken Noodle Soup"), QStringLiteral("Grilled Chicken")}},
        {"soup", {QStringLiteral("Roasted Tomato Soups"), QStringLiteral("Chicken Noodle Soup")}},
        {"tomato", {QStringLiteral("Roasted Tomato Soups")}},
        {"soups chicken", {QStringLiteral("Chicken Noodle Soup")}},
        {"  chicken \n soup ", {QStringLiteral("Chicken Noodle Soup")}},
        {"carrots", {QStringLiteral("Chicken Noodle Soup")}},
        {"basil", {QStringLiteral("Roasted Tomato Soups")}},
        {"onion", {QStringLiteral("Beef Stew")}},
        {"stew lamb", {}},
        {"pie", {}},
        {"борщ", {QStringLiteral("Борщ украинский")}},
        {"БОР", {QStringLiteral("Борщ украинский")}},
        {"капуста", {QStringLiteral("Борщ украинский")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.text)), c.names) << c.text;
}

TEST_F(RecipeSearch, TextTheQuerySyntaxCannotTakeIsSearchedAsPlainText)
{
    // Both chicken recipes must still be found when stray syntax surrounds the word, so an empty
    // answer after a parse error would fail these cases.
    const QStringList chicken{QStringLiteral("Chicken Noodle Soup"), QStringLiteral("Grilled Chicken")};
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {QStringLiteral("chicken("), chicken},
        {QStringLiteral("(chicken"), chicken},
        {QStringLiteral("\"chicken"), chicken},
        {QStringLiteral("chicken:"), chicken},
        {QStringLiteral("chicken AND"), chicken}, // a plain word here, and a stop word
        {QStringLiteral("chicken *"), chicken},
        {QStringLiteral("*"), {}},
        {QStringLiteral("AND"), {}},
        {QStringLiteral("OR NOT ( ) : \" [ { ~ ^ \\"), {}},
        {QStringLiteral("t:[a TO"), {}},
        {QString(1000, QLatin1Char('x')), {}},
        {QStringLiteral("chicken ").repeated(125), chicken},
        {QStringLiteral("鶏肉 スープ"), {}},
    };
    // The label is cut to 40 characters because two of the texts are 1000 characters long: the run
    // of x, and the eight characters of "chicken " repeated 125 times.
    for (const auto &c : cases)
        EXPECT_EQ(search(c.text), c.names) << c.text.left(40).toStdString();
}

TEST_F(RecipeSearch, SavesKeepTheIndexInStepWithTheStore)
{
    auto stew = KTRecipe::byUuid(QStringLiteral("u-stew"));
    ASSERT_TRUE(stew);
    // Only the name changes. The ingredients keep "beef chuck", so beef must now give the new
    // name, while stew appeared in no other field and must give nothing.
    stew->_set(QStringLiteral("name"), QStringLiteral("Lamb Tagine"));
    saveAndWaitForIndex();
    EXPECT_EQ(search(QStringLiteral("beef")), QStringList{QStringLiteral("Lamb Tagine")}) << "the ingredients still say beef";
    EXPECT_EQ(search(QStringLiteral("stew")), QStringList()) << "a word taken out of the name no longer finds it";
    EXPECT_EQ(search(QStringLiteral("tagine")), QStringList{QStringLiteral("Lamb Tagine")});

    // With the grilled chicken deleted, the same word that found two recipes in the earlier tests
    // must find one.
    KTDataManager::context().deleteObject(KTRecipe::byUuid(QStringLiteral("u-grill")));
    saveAndWaitForIndex();
    EXPECT_EQ(search(QStringLiteral("chicken")), QStringList{QStringLiteral("Chicken Noodle Soup")});

    // Written by another context: the index reads the record afresh, not the main context's copy.
    KTRecipe::importFromDictionary(recipe("u-curry", "Green Curry", "Coconut and lime", nullptr, "2016-01-01T00:00:00"),
                                   KTDataManager::context());
    saveAndWaitForIndex();
    EXPECT_EQ(search(QStringLiteral("coconut")), QStringList{QStringLiteral("Green Curry")});
}

TEST_F(RecipeSearch, RecipesFoundBeforeAreAnsweredOnlyAsTheStoreHoldsThemNow)
{
    // Runs a change through the stack's own block save, then drains the main queue so that the
    // work it posts there is done, and only then waits for the index. The helper's assertion
    // leaves the lambda, not the test.
    const auto changeInAnotherContext = [](const std::function<void(KTManagedObjectContext &)> &change) {
        KTCoreDataStack::saveWithBlock(change, {});
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        KTDataManager::searchService()->waitForUpdates();
    };
    // This first search matters beyond its result: it hands out both recipes before they change,
    // so the second search would expose an answer built from what was found earlier.
    ASSERT_EQ(search(QStringLiteral("chicken")), QStringList({QStringLiteral("Chicken Noodle Soup"), QStringLiteral("Grilled Chicken")}));
    // Holding the pointer keeps the object in memory after its record is deleted from the store,
    // so a search that trusted live objects would still return it.
    const auto held = KTRecipe::byUuid(QStringLiteral("u-grill"));
    changeInAnotherContext([](KTManagedObjectContext &context) {
        context.deleteObject(context.fetchFirst(KTRecipe::entityName(), QStringLiteral("uuid"), QStringLiteral("u-grill")));
        // Changing the uuid changes the key the soup was indexed under. If the entry for the old
        // key stayed, the soup could be listed twice.
        context.fetchFirst(KTRecipe::entityName(), QStringLiteral("uuid"), QStringLiteral("u-soup"))
            ->_set(QStringLiteral("uuid"), QStringLiteral("u-soup-2"));
    });
    EXPECT_EQ(search(QStringLiteral("chicken")), QStringList{QStringLiteral("Chicken Noodle Soup")})
        << "neither the deleted recipe, though still held, nor the soup under its old uuid as well as its new one";
    EXPECT_TRUE(held);
}

TEST_F(RecipeSearch, OnlyTheNewestOfQuickCallsIsAnswered)
{
    Answer first;
    Answer second;
    // These calls go to the data manager directly because the search helper would drain the queue
    // after the first one, and the two would never overlap.
    KTDataManager::recipeKeywordSearch(QStringLiteral("chicken"), first.callback());
    KTDataManager::recipeKeywordSearch(QStringLiteral("beef"), second.callback());
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    // The queue has been drained by now, so a zero means that the first callback was dropped and
    // is not merely late.
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.names, QStringList{QStringLiteral("Beef Stew")});

    // The same text twice must behave like two different texts: the newer call replaces the older
    // one, and the two do not share an answer.
    Answer again;
    Answer same;
    KTDataManager::recipeKeywordSearch(QStringLiteral("soup"), again.callback());
    KTDataManager::recipeKeywordSearch(QStringLiteral("soup"), same.callback());
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(again.calls, 0);
    EXPECT_EQ(same.calls, 1);
    EXPECT_EQ(same.names, (QStringList{QStringLiteral("Roasted Tomato Soups"), QStringLiteral("Chicken Noodle Soup")}));
}

// The parent launches these in a child process each, as a restart of the application.
TEST(RecipeSearchChild, DISABLED_SaveARecipe)
{
    // The DISABLED_ prefix keeps this test and the next out of a normal run; the restart test
    // starts them by name. They work as a pair, this one leaving a store and an index in the home
    // folder for the other.
    KTDataManager::initialize();
    KTRecipe::importFromDictionary(recipe("u-keep", "Saffron Risotto", "Creamy rice", nullptr, "2014-01-01T00:00:00"),
                                   KTDataManager::context());
    saveAndWaitForIndex();
    // Finding the recipe here first shows that it was indexed before the restart, so a later
    // failure points to reopening or rebuilding.
    EXPECT_EQ(search(QStringLiteral("saffron")), QStringList{QStringLiteral("Saffron Risotto")});
    KTDataManager::cleanup();
}

TEST(RecipeSearchChild, DISABLED_FindTheRecipe)
{
    KTDataManager::initialize();
    // Nothing is imported or saved in this process, so the recipe can only come from what the
    // first child left. The wait gives an index that has to be rebuilt the time to fill.
    KTDataManager::searchService()->waitForUpdates();
    EXPECT_EQ(search(QStringLiteral("risotto")), QStringList{QStringLiteral("Saffron Risotto")});
    KTDataManager::cleanup();
}

TEST(RecipeSearchRestart, TheIndexSurvivesAndAnUnusableOneIsRebuiltFromTheStore)
{
    // Each case damages the index folder between the two children while the store stays as it is.
    // The intact case is the control: it shows that the plain restart works without any damage.
    const struct {
        const char *name;
        std::function<void(const QString &folder)> damage;
    } cases[] = {
        {"intact", [](const QString &) {}},
        {"missing", [](const QString &folder) { QDir(folder).removeRecursively(); }},
        {"garbled", [](const QString &folder) {
             // Each file keeps its name and loses its content, so the index looks present and
             // fails only when it is read.
             for (const QString &file : QDir(folder).entryList(QDir::Files)) {
                 QFile garbage(folder + QLatin1Char('/') + file);
                 ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 garbage.write("not an index");
             }
         }},
        {"emptied", [](const QString &folder) {
             // Unlike the missing case, the folder exists here but holds nothing, so a check for
             // the folder alone would take it for an index.
             QDir(folder).removeRecursively();
             QDir().mkpath(folder);
         }},
    };
    for (const auto &c : cases) {
        // A new home for each case keeps the damage and the rebuilt index of one case out of the
        // next.
        const QString home = TestSupport::makeTempDir(QStringLiteral("search-restart"));
        const auto saved = TestSupport::runChildTest(QStringLiteral("RecipeSearchChild.DISABLED_SaveARecipe"), home);
        ASSERT_EQ(saved.exitCode, 0) << c.name << "\n" << saved.output.toStdString();
        const QString folder = home + QStringLiteral("/support/lucene.idx");
        // If the index were kept elsewhere, the damage would hit nothing and the cases would pass
        // without testing a rebuild.
        ASSERT_TRUE(QDir(folder).exists()) << c.name;
        c.damage(folder);
        const auto found = TestSupport::runChildTest(QStringLiteral("RecipeSearchChild.DISABLED_FindTheRecipe"), home);
        EXPECT_EQ(found.exitCode, 0) << c.name << "\n" << found.output.toStdString();
        // A test program exits with 0 even when its filter matches no test, so the exit code alone
        // does not prove that the child ran anything.
        EXPECT_TRUE(found.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << c.name << "\n" << found.output.toStdString();
    }
}
