// The leak canary: a child process leaks on purpose from a main-queue block and from the search
// analyzer as CLucene calls it, under LeakSanitizer with the project's own suppressions file. The
// report must name both leaks. A suppression broad enough to hide them (a whole library on their
// stacks: glib's event loop runs every main-queue block, CLucene calls our analyzer) fails here.
#include "LeakyAnalyzer.h"
#include "TestSupport.h"

#include "platform/KTDispatch.h"
#include "search/KTSearchLanguage.h"

#include <gtest/gtest.h>

#include <CLucene.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
void *volatile lastBlock = nullptr;
}

__attribute__((noinline)) void leakFromAMainQueueBlock()
{
    lastBlock = std::malloc(4091);
    std::memset(lastBlock, 0xa5, 4091);
    lastBlock = nullptr;
}

TEST(LeakCanaryChild, DISABLED_LeakFromAMainQueueBlockAndTheSearchAnalyzer)
{
    bool ran = false;
    KTDispatch::mainAsync([&ran] {
        leakFromAMainQueueBlock();
        ran = true;
    });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    ASSERT_TRUE(ran);

    LeakyAnalyzer analyzer(QStringLiteral("english"), KTSearchLanguage::stopWords(QStringLiteral("english")));
    lucene::queryParser::QueryParser parser(L"t", &analyzer);
    const std::unique_ptr<lucene::search::Query> query(parser.parse(L"roasted soups"));
    ASSERT_TRUE(query);
}

TEST(LeakCanary, TheReportNamesBothLeaks)
{
    // The full unwinding scripts/test sets, whose stacks go on through glib's and CLucene's
    // frames, and the sanitizer's default fast one (frame pointers: stacks stop in the first
    // library frame), which a run by hand gets.
    const std::pair<const char *, const char *> unwinders[] = {{"full", "0"}, {"fast", "1"}};
    for (const auto &[name, fast] : unwinders) {
        SCOPED_TRACE(std::string(name) + " unwinding");
        const auto child = TestSupport::runChildTest(
            QStringLiteral("LeakCanaryChild.DISABLED_LeakFromAMainQueueBlockAndTheSearchAnalyzer"),
            TestSupport::makeTempDir(QStringLiteral("home")),
            {QStringLiteral("ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=") + QLatin1String(fast),
             QStringLiteral("LSAN_OPTIONS=suppressions=" SAVORLANE_LSAN_SUPPRESSIONS ":exitcode=23")});
        const std::string output = child.output.toStdString();
        ASSERT_TRUE(child.output.contains(QStringLiteral("[       OK ] LeakCanaryChild"))) << "the child did not leak\n" << output;
        EXPECT_EQ(child.exitCode, 23) << "LeakSanitizer's exit code\n" << output;
        EXPECT_TRUE(child.output.contains(QStringLiteral("leakFromAMainQueueBlock"))) << "the main-queue leak went unreported\n" << output;
        EXPECT_TRUE(child.output.contains(QStringLiteral("leakFromTheSearchAnalyzer"))) << "the analyzer's leak went unreported\n" << output;
    }
}
