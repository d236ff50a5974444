// Conversion of recipes kept in the older on-disk layout (caches/"recipes"/<name>/<name>.plist).
#include "LegacyFolder.h"
#include "MediaTools.h"

#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "store/KTManagedObjectContext.h"
#include "platform/KTDispatch.h"
#include "files/KTFileManager.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace {
using MediaTools::Stream;

// The streams that the bundled hype video and sound should come out as. They are compared as whole
// values with what probe() reports, so type and codec have to be spelled exactly as it gives them.
const Stream kH264Video{QStringLiteral("video"), QStringLiteral("h264")};
const Stream kAacAudio{QStringLiteral("audio"), QStringLiteral("aac")};

// Builds one entry of the "recipeSteps" array. A null argument leaves its key out altogether,
// while "" stores the key with an empty text. The tests below use both, so the two must stay
// distinct.
QVariantMap step(const char *description, const char *audio, const char *still, const char *video)
{
    QVariantMap map;
    const auto put = [&](const char *key, const char *value) {
        if (value)
            map.insert(QString::fromLatin1(key), QString::fromUtf8(value));
    };
    put("stepDescription", description);
    put("stepAudioFile", audio);
    put("stepImageFile", still);
    put("stepVideoFile", video);
    return map;
}

class LegacyImportTest : public ::testing::Test
{
protected:
    // Every test starts without recipes, converted folders or legacy folders.
    void SetUp() override
    {
        KTDataManager::initialize();
        KTFileManager::initialize();
        auto &context = KTDataManager::context();
        // The store outlives a single test, so recipes left by an earlier one are deleted and the
        // deletion is saved here. The tests that check recipeCount() or hasChanges() count on
        // starting from nothing.
        for (const auto &recipe : context.executeFetch({KTRecipe::entityName(), std::nullopt, {}, 0}))
            context.deleteObject(recipe);
        ASSERT_TRUE(context.save());
        KTFileManager::removeItemAtPath(KTFileManager::recipesPath() + QStringLiteral("/S000"));
        KTFileManager::removeItemAtPath(LegacyFolder::recipesFolder());
        // The folder is put back empty after its removal, so a pass has something to list. The
        // test of a missing folder takes it away again itself.
        QDir().mkpath(LegacyFolder::recipesFolder());
    }

    // One pass, waited for with everything it started; its completion runs once, off the main queue.
    static void runPass()
    {
        // The completion runs on another thread, hence the atomics. onMain starts as true, so a
        // completion that never ran cannot pass for one that ran off the main queue.
        std::atomic<int> calls{0};
        std::atomic<bool> onMain{true};
        KTDataManager::updateLegacyData([&] {
            onMain = KTDispatch::isMainThread();
            ++calls;
        });
        // The lambda above refers to locals of this function, so the wait has to come before the
        // return. It also lets a test look at records and files right after runPass().
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
        EXPECT_EQ(calls.load(), 1);
        EXPECT_FALSE(onMain.load());
    }

    static qsizetype recipeCount()
    {
        return KTDataManager::context().executeFetch({KTRecipe::entityName(), std::nullopt, {}, 0}).size();
    }

    static QStringList stepFiles(const KTRecipe &recipe)
    {
        // A listing that fails gives "?" instead of an empty list, so a test that expects no step
        // files also proves that the steps folder could be listed. Call it only for a recipe with
        // a filesPath, since that is dereferenced here.
        return KTFileManager::listDirPath(*recipe.filesPath() + QStringLiteral("/steps")).value_or(QStringList{QStringLiteral("?")});
    }
};

// Takes one complete folder through a pass: texts, numbers, a bundled still and hype clip, and
// three files for each of three steps. The file contents carry their step's number ("audio 1",
// "still 1"), so a file that lands at the wrong step shows up as a wrong text.
TEST_F(LegacyImportTest, APassConvertsAFolderWithItsFilesOnce)
{
    LegacyFolder::write(QStringLiteral("classic"),
                        {{QStringLiteral("recipeName"), QStringLiteral("Classic Beef Stew")},
                         {QStringLiteral("ingredients"), QStringLiteral("beef\ncarrots & onions")},
                         {QStringLiteral("prepTime"), QStringLiteral("25 minutes")},
                         {QStringLiteral("totalTime"), QStringLiteral("90 minutes")},
                         {QStringLiteral("yield"), QStringLiteral("4 servings")},
                         {QStringLiteral("imageFile"), QStringLiteral("images/beef.jpg")},
                         {QStringLiteral("hypeVideoFile"), QStringLiteral("hype/video.mp4")},
                         {QStringLiteral("hypeAudioFile"), QStringLiteral("hype/audio.m4a")},
                         {QStringLiteral("recipeSteps"),
                          QVariantList{step("Brown the beef", "a0.mp3", "s0.jpg", "v0.m4v"),
                                       step("Add the vegetables", "a1.mp3", "s1.jpg", "v1.m4v"),
                                       step("Simmer", "a2.mp3", "s2.jpg", "v2.m4v")}}},
                        {{QStringLiteral("a0.mp3"), "audio 0"}, {QStringLiteral("s0.jpg"), "still 0"}, {QStringLiteral("v0.m4v"), "video 0"},
                         {QStringLiteral("a1.mp3"), "audio 1"}, {QStringLiteral("s1.jpg"), "still 1"}, {QStringLiteral("v1.m4v"), "video 1"},
                         {QStringLiteral("a2.mp3"), "audio 2"}, {QStringLiteral("s2.jpg"), "still 2"}, {QStringLiteral("v2.m4v"), "video 2"}});
    // One second of slack keeps the lower bound true even when the stored time is cut to whole
    // seconds.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
    runPass();

    // The recipe is found under "S000-" plus the folder's name, and the same two parts give its
    // own folder, S000/classic, below the recipes path.
    const auto recipe = KTRecipe::byId(QStringLiteral("S000-classic"));
    ASSERT_TRUE(recipe);
    // The pass has to save what it made itself, not leave it pending in the context for whoever
    // saves next.
    EXPECT_FALSE(KTDataManager::context().hasChanges());
    EXPECT_EQ(recipe->name(), QStringLiteral("Classic Beef Stew"));
    EXPECT_EQ(recipe->ingredientsText(), QStringLiteral("beef\ncarrots & onions"));
    EXPECT_EQ(recipe->prepTime(), 25);
    EXPECT_EQ(recipe->totalTime(), 90);
    EXPECT_EQ(recipe->servingSize(), 4);
    EXPECT_EQ(recipe->status(), 1);
    EXPECT_FALSE(recipe->isPromo());
    ASSERT_TRUE(recipe->downloaded());
    EXPECT_TRUE(*recipe->downloaded() >= start && *recipe->downloaded() <= QDateTime::currentDateTimeUtc())
        << recipe->downloaded()->toString(Qt::ISODateWithMs).toStdString();

    const QString files = KTFileManager::recipesPath() + QStringLiteral("/S000/classic");
    ASSERT_EQ(recipe->filesPath(), files);
    EXPECT_EQ(recipe->imageFile(), files + QStringLiteral("/beauty.jpg"));
    EXPECT_EQ(LegacyFolder::readFile(files + QStringLiteral("/beauty.jpg")),
              LegacyFolder::readFile(QStringLiteral(":/resources/images/beef@2x.jpg")));
    EXPECT_EQ(recipe->get(KTRecipe::Attribute::hypeFile), files + QStringLiteral("/hype.mp4"));
    // Order counts in this comparison: the video first, then the sound, which came from a file of
    // its own.
    EXPECT_EQ(MediaTools::probe(files + QStringLiteral("/hype.mp4")).streams, (QList<Stream>{kH264Video, kAacAudio}));

    const auto steps = recipe->orderedSteps();
    ASSERT_EQ(steps.size(), 3);
    const char *descriptions[] = {"Brown the beef", "Add the vegetables", "Simmer"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i]->index(), i);
        EXPECT_EQ(steps[i]->desc(), QString::fromLatin1(descriptions[i]));
        EXPECT_EQ(LegacyFolder::readFile(*steps[i]->audioPath()), QByteArray("audio ") + QByteArray::number(i));
        EXPECT_EQ(LegacyFolder::readFile(*steps[i]->imagePath()), QByteArray("still ") + QByteArray::number(i));
        EXPECT_EQ(LegacyFolder::readFile(*steps[i]->videoPath()), QByteArray("video ") + QByteArray::number(i));
    }
    // Step files are numbered from zero with two digits, so v2.m4v of the third step becomes
    // 02_video.m4v.
    EXPECT_TRUE(QFile::exists(files + QStringLiteral("/steps/02_video.m4v")));
    EXPECT_EQ(recipeCount(), 1);

    // A second pass over the same folder must recognise the recipe it made before: still one
    // recipe, still the same one from byId, and three steps rather than six.
    runPass();
    EXPECT_EQ(recipeCount(), 1);
    EXPECT_EQ(KTRecipe::byId(QStringLiteral("S000-classic")), recipe);
    EXPECT_EQ(recipe->steps().size(), 3);
}

// The number comes from the front of the text, and the table pins the details: "120" gives 12, so
// no more than two characters count, "2-3 people" gives 2 and "abc" gives 0. A missing total time
// gives 0 as well, but a missing yield gives 1 serving.
TEST_F(LegacyImportTest, TimesAndServingsAreReadFromTheStartOfTheirText)
{
    struct Case {
        const char *folder;
        const char *prepTime;
        const char *totalTime;
        const char *yield;
        int prep, total, servings;
    };
    const Case cases[] = {
        {"times-words", "25 minutes", "1 hour", "4 servings", 25, 1, 4},
        {"times-short", "5", "120", nullptr, 5, 12, 1},
        {"times-nonsense", "abc", nullptr, "2-3 people", 0, 0, 2},
    };
    // Nothing is cleared between rows, so each row needs a folder name of its own.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        QVariantMap description{{QStringLiteral("recipeName"), QString::fromLatin1(c.folder)}};
        if (c.prepTime)
            description.insert(QStringLiteral("prepTime"), QString::fromLatin1(c.prepTime));
        if (c.totalTime)
            description.insert(QStringLiteral("totalTime"), QString::fromLatin1(c.totalTime));
        if (c.yield)
            description.insert(QStringLiteral("yield"), QString::fromLatin1(c.yield));
        LegacyFolder::write(QString::fromLatin1(c.folder), description);
        // On the main queue itself the record work runs in place.
        const auto recipe = KTRecipe::createFromLegacy(QString::fromLatin1(c.folder));
        ASSERT_TRUE(recipe);
        EXPECT_EQ(recipe->prepTime(), c.prep);
        EXPECT_EQ(recipe->totalTime(), c.total);
        EXPECT_EQ(recipe->servingSize(), c.servings);
        EXPECT_FALSE(recipe->isPromo());
        EXPECT_TRUE(recipe->steps().isEmpty());
        // Listed with the classes, not the promotions, even without steps.
        EXPECT_TRUE(KTRecipe::all().contains(recipe));
    }
}

// Each entry is unfit in its own way: ".hidden" has a good description but starts with a dot,
// "later" has no description yet, "broken" is cut off in the middle of its XML, "listed" has an
// array at its root, and "loose.plist" is a file where a folder belongs. Only "ready" may become a
// recipe.
TEST_F(LegacyImportTest, APassSkipsHiddenEntriesFilesAndUnreadableFoldersAndRetriesThemLater)
{
    const QVariantMap description{{QStringLiteral("recipeName"), QStringLiteral("Later")}};
    LegacyFolder::write(QStringLiteral(".hidden"), description);
    LegacyFolder::write(QStringLiteral("ready"), description);
    QDir().mkpath(LegacyFolder::path(QStringLiteral("later")));
    QDir().mkpath(LegacyFolder::path(QStringLiteral("broken")));
    LegacyFolder::writeFile(LegacyFolder::path(QStringLiteral("broken/broken.plist")), "<plist><dict><key>recipeName");
    QDir().mkpath(LegacyFolder::path(QStringLiteral("listed")));
    // This relies on an empty map being written as "<dict/>". Swapping that for an array keeps the
    // XML well formed, so the type of the root is the only thing wrong with it.
    LegacyFolder::writeFile(LegacyFolder::path(QStringLiteral("listed/listed.plist")),
                            LegacyFolder::xmlPropertyList({}).replace("<dict/>", "<array><string>x</string></array>"));
    LegacyFolder::writeFile(LegacyFolder::path(QStringLiteral("loose.plist")), LegacyFolder::xmlPropertyList(description));

    runPass();
    EXPECT_TRUE(KTRecipe::byId(QStringLiteral("S000-ready")));
    for (const char *skipped : {"S000-.hidden", "S000-later", "S000-broken", "S000-listed", "S000-loose.plist"})
        EXPECT_FALSE(KTRecipe::byId(QString::fromLatin1(skipped))) << skipped;
    EXPECT_EQ(recipeCount(), 1);

    // The skipped folder now gets its description. The next pass must pick it up, so skipping may
    // leave no lasting mark, and the count goes from 1 to 2 because "ready" is not converted
    // again.
    LegacyFolder::write(QStringLiteral("later"), description);
    runPass();
    const auto later = KTRecipe::byId(QStringLiteral("S000-later"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->name(), QStringLiteral("Later"));
    EXPECT_EQ(recipeCount(), 2);
}

// The main check sits in runPass(): the completion still has to come, once and off the main queue,
// although there is nothing to list.
TEST_F(LegacyImportTest, APassWithoutTheLegacyFolderStillCompletes)
{
    KTFileManager::removeItemAtPath(LegacyFolder::recipesFolder());
    runPass();
    EXPECT_EQ(recipeCount(), 0);
}

// None of these rows may produce a beauty.jpg. The hype clip is made from whichever of its two
// sources is bundled, so a video or a sound alone is enough, and with neither there is no clip.
TEST_F(LegacyImportTest, StillAndHypeComeOnlyFromBundledResources)
{
    // Real media and a double-size still beside each other, outside the bundle.
    const QString outside = QDir(KTFileManager::cachesPath()).filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // Both names get the same valid picture, so it is the place of the still, not its content,
    // that keeps it from being copied.
    for (const char *still : {"/photo.jpg", "/photo@2x.jpg"})
        LegacyFolder::writeFile(outside + QLatin1String(still), LegacyFolder::readFile(QStringLiteral(":/resources/images/beef@2x.jpg")));
    LegacyFolder::writeFile(outside + QStringLiteral("/clip.mp4"), LegacyFolder::readFile(QStringLiteral(":/resources/hype/video.mp4")));

    struct Case {
        const char *folder;
        QString imageFile, hypeVideo, hypeAudio;
        std::optional<QString> expectedImage; // "<files>" stands for the recipe's folder
        QList<Stream> expectedHype;           // empty: no hype clip
    };
    const Case cases[] = {
        {"still-missing", QStringLiteral("images/absent.jpg"), QStringLiteral("hype/absent.mp4"), {}, QStringLiteral("images/absent.jpg"), {}},
        {"still-double-size", QStringLiteral("images/beef@2x.jpg"), {}, QStringLiteral("hype/audio.m4a"), std::nullopt, {kAacAudio}},
        {"still-absent", {}, QStringLiteral("hype/video.mp4"), {}, std::nullopt, {kH264Video}},
        {"still-on-disk", outside + QStringLiteral("/photo.jpg"), outside + QStringLiteral("/clip.mp4"), QStringLiteral("../hype/audio.m4a"),
         outside + QStringLiteral("/photo.jpg"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        QVariantMap description;
        const std::pair<const char *, QString> entries[] = {{"imageFile", c.imageFile}, {"hypeVideoFile", c.hypeVideo}, {"hypeAudioFile", c.hypeAudio}};
        // An empty value leaves its key out, so an empty column means a description that does not
        // mention that file at all.
        for (const auto &[key, value] : entries) {
            if (!value.isEmpty())
                description.insert(QString::fromLatin1(key), value);
        }
        LegacyFolder::write(QString::fromLatin1(c.folder), description);
        const auto recipe = KTRecipe::createFromLegacy(QString::fromLatin1(c.folder));
        ASSERT_TRUE(recipe);
        // Work started by createFromLegacy may still be running. Looking for hype.mp4 before it is
        // done would make a missing file prove nothing.
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        const QString files = *recipe->filesPath();
        EXPECT_EQ(recipe->imageFile(), c.expectedImage);
        EXPECT_FALSE(QFile::exists(files + QStringLiteral("/beauty.jpg")));
        if (c.expectedHype.isEmpty()) {
            EXPECT_FALSE(recipe->get(KTRecipe::Attribute::hypeFile));
            EXPECT_FALSE(QFile::exists(files + QStringLiteral("/hype.mp4")));
        } else {
            EXPECT_EQ(recipe->get(KTRecipe::Attribute::hypeFile), files + QStringLiteral("/hype.mp4"));
            EXPECT_EQ(MediaTools::probe(files + QStringLiteral("/hype.mp4")).streams, c.expectedHype);
        }
    }
}

// Steps come from the array's entries, not from files on disk. The first entry names three files
// that were never written and the second is an empty dictionary, yet both become steps, numbered
// by their place in the array.
TEST_F(LegacyImportTest, StepsAreMadeEvenWhenTheirFilesAreMissing)
{
    LegacyFolder::write(QStringLiteral("bare"),
                        {{QStringLiteral("recipeSteps"), QVariantList{step("One", "a0.mp3", "s0.jpg", "v0.m4v"),
                                                                      step(nullptr, nullptr, nullptr, nullptr)}}});
    const auto recipe = KTRecipe::createFromLegacy(QStringLiteral("bare"));
    ASSERT_TRUE(recipe);
    const auto steps = recipe->orderedSteps();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0]->desc(), QStringLiteral("One"));
    EXPECT_EQ(steps[1]->index(), 1);
    EXPECT_FALSE(steps[1]->desc());
    EXPECT_EQ(stepFiles(*recipe), QStringList());
    EXPECT_FALSE(recipe->isPromo());
}

// Eight of the nine file names lead out of the folder or to no plain file: climbing and absolute
// paths, a symbolic link, folders, and an empty name. All three steps are still made, but only
// good.jpg may be copied.
TEST_F(LegacyImportTest, StepFilesAreReadOnlyFromInsideTheFolder)
{
    const QString folder = LegacyFolder::path(QStringLiteral("hostile"));
    const QString secret = LegacyFolder::path(QStringLiteral("secret.txt"));
    // The pointer taken from secret.toUtf8() is valid until the end of this statement, which is
    // long enough because step() copies the text into a QString.
    LegacyFolder::write(QStringLiteral("hostile"),
                        {{QStringLiteral("recipeSteps"),
                          QVariantList{step("climbs", "../secret.txt", secret.toUtf8().constData(), "sub/../../secret.txt"),
                                       step("links", "link.mp3", "good.jpg", "."),
                                       step("folders", "sub", "..", "")}}},
                        {{QStringLiteral("good.jpg"), "good still"}});
    LegacyFolder::writeFile(secret, "secret");
    // Without a real "sub" the path sub/../../secret.txt would not resolve in the file system, and
    // its refusal would prove nothing. The third step also names this folder as its audio file.
    QDir().mkpath(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("/link.mp3")));

    const auto recipe = KTRecipe::createFromLegacy(QStringLiteral("hostile"));
    ASSERT_TRUE(recipe);
    EXPECT_EQ(recipe->steps().size(), 3);
    EXPECT_EQ(stepFiles(*recipe), QStringList{QStringLiteral("01_still.jpg")});
    EXPECT_EQ(LegacyFolder::readFile(*recipe->filesPath() + QStringLiteral("/steps/01_still.jpg")), QByteArray("good still"));
}

TEST_F(LegacyImportTest, FolderNamesThatLeaveTheLegacyFolderAreRefused)
{
    // Each of these names would find a valid description outside its own folder.
    const QByteArray description = LegacyFolder::xmlPropertyList({{QStringLiteral("recipeName"), QStringLiteral("Escaped")}});
    // A description is looked for at <name>/<name>.plist. With the name ".." that path climbs out
    // of the legacy folder and ends in "...plist", hence the odd file name here; with "a/b" it is
    // a/b/a/b.plist, written below.
    LegacyFolder::writeFile(KTFileManager::cachesPath() + QStringLiteral("/...plist"), description);
    QDir().mkpath(LegacyFolder::path(QStringLiteral("a/b/a")));
    LegacyFolder::writeFile(LegacyFolder::path(QStringLiteral("a/b/a/b.plist")), description);
    // This folder lies where it should. Its name is refused for the double hyphen: hyphens
    // separate the folder parts of an id, and here one part would be empty.
    LegacyFolder::write(QStringLiteral("a--b"), {{QStringLiteral("recipeName"), QStringLiteral("Escaped")}});
    for (const char *name : {"..", "a/b", "a--b", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KTRecipe::createFromLegacy(QString::fromLatin1(name)));
    }
    EXPECT_EQ(recipeCount(), 0);
    // A refusal must not leave a half-made recipe waiting for the next save.
    EXPECT_FALSE(KTDataManager::context().hasChanges());
}

TEST_F(LegacyImportTest, ABinaryDescriptionReadsLikeTheXmlOne)
{
    LegacyFolder::write(QStringLiteral("binary"),
                        {{QStringLiteral("recipeName"), QStringLiteral("Crème brûlée")},
                         {QStringLiteral("yield"), QStringLiteral("6 ramekins")},
                         {QStringLiteral("recipeSteps"), QVariantList{step("Torch it", nullptr, nullptr, "v0.m4v")}}},
                        {{QStringLiteral("v0.m4v"), "video 0"}}, true);
    // Guards the test itself: "bplist00" opens a binary property list, and had the file been
    // written as XML, the checks below would pass without any binary reading.
    ASSERT_TRUE(LegacyFolder::readFile(LegacyFolder::path(QStringLiteral("binary/binary.plist"))).startsWith("bplist00"));
    runPass();
    const auto recipe = KTRecipe::byId(QStringLiteral("S000-binary"));
    ASSERT_TRUE(recipe);
    EXPECT_EQ(recipe->name(), QStringLiteral("Crème brûlée"));
    EXPECT_EQ(recipe->servingSize(), 6);
    ASSERT_EQ(recipe->steps().size(), 1);
    EXPECT_EQ(recipe->steps().first()->desc(), QStringLiteral("Torch it"));
    EXPECT_EQ(stepFiles(*recipe), QStringList{QStringLiteral("00_video.m4v")});
}
}
