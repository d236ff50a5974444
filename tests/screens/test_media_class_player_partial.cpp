// A class package that lacks some of its files: a copy of the sample catalogue whose 6-step
// class has no video for step 2 and no narration for step 3, served by the development
// service and downloaded through the queue. The player plays what is there.
#include "ClassPlayerFixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
// Relative to the catalogue's root, so joined to the copy's path it names the copied package and
// leaves the sample itself untouched.
const QString kPackage = QStringLiteral("content/roast/chicken/lemon/steps.zip");

// A program that cannot start also gives false, so a missing cp or zip stops the set-up instead of
// leaving the package whole.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
}

class PartialClassTest : public ClassPlayerTest
{
protected:
    static void SetUpTestSuite()
    {
        copy = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(copy->isValid());
        // The trailing "/." copies the folder's contents rather than the folder itself, which puts
        // kPackage directly under the copy's path.
        ASSERT_TRUE(run(QStringLiteral("cp"), {QStringLiteral("-R"), DevServer::sampleCatalogue() + QStringLiteral("/."), copy->path()}));
        ASSERT_TRUE(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-d"), copy->filePath(kPackage),
                                                QStringLiteral("steps/02_video.m4v"), QStringLiteral("steps/03_audio.mp3")}));
        // The base set-up comes last, when the copy is already cut down and catalogueFolder points
        // to it.
        catalogueFolder = copy->path();
        ClassPlayerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // The base class finishes before the folder is deleted.
        ClassPlayerTest::TearDownTestSuite();
        copy.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> copy;
};

TEST_F(PartialClassTest, PlaysTheFilesThePackageHas)
{
    const auto steps = recipe->orderedSteps();
    ASSERT_EQ(steps.size(), 6);
    EXPECT_FALSE(QFile::exists(*steps.at(2)->videoPath())) << "the package came without it";
    EXPECT_FALSE(QFile::exists(*steps.at(3)->audioPath()));

    PlayerWindow screen(recipe, KTIdiom::Phone);
    ASSERT_TRUE(screen.waitUntilPlaying(0));
    // Steps 1 and 4, on either side of the gaps, show that playback goes on; step 2 expects no
    // narration either, though only its video was taken out.
    const struct {
        int step;
        bool video, narration;
    } cases[] = {{1, true, true}, {2, false, false}, {3, true, false}, {4, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        screen.player->setCurrentStep(c.step, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.player->currentStep() == c.step && screen.player->currentCell(); }, 3000));
        KTStepByStepCell *cell = screen.player->currentCell();
        // Missing media must let the short 800 ms wait run out; present media ends its longer wait
        // as soon as it plays.
        EXPECT_EQ(screen.waitUntilPlaying(c.step, c.video ? 10000 : 800), c.video);
        EXPECT_EQ(cell->isVideoVisible(), c.video);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cell->imageView()->image().isNull(); }, 3000)) << "every still came";
        EXPECT_EQ(QTest::qWaitFor([&] { return narrationPlays(cell); }, c.narration ? 5000 : 800), c.narration);
    }
}
