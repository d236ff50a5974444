// The web page screen against the development service: a page fetched afresh every time,
// shown as rich text; failures and time-outs keep the previous page and say what happened.
#include "DevServer.h"
#include "OpenedUrls.h"
#include "SceneWindow.h"

#include "presentation/KTMainNavController.h"
#include "screens/KTWebViewController.h"
#include "app/KTAppDelegate.h"
#include "platform/KTDispatch.h"
#include "platform/KTNetwork.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {
// The tests write small pages to a temporary content folder, have one development service serve
// it, and drive a freshly pushed web screen against it. Paths are relative to the service's
// content base; the tests turn them into addresses for the screen and look for them again among
// the requests received. The service is shared by the whole suite and is reset before each test,
// so rules and recorded requests do not carry over.
const QString termsPath = QStringLiteral("pages/terms.html");
const QString notesPath = QStringLiteral("pages/notes.txt");
const QString privacyPath = QStringLiteral("pages/privacy.html");

// A content folder with two pages: the service serves them as HTML and as plain text.
QString pagesFolder()
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("web-pages"));
    QDir(root).mkpath(QStringLiteral("content/pages"));
    const struct {
        QString path;
        QByteArray body;
    } pages[] = {
        {termsPath, "<html><body><h1>Terms</h1><p>Cook <b>safely</b>.</p></body></html>"},
        {notesPath, "1 < 2 & tasty"},
        {privacyPath, "<html><body><h1>Privacy</h1><p>Your recipes stay yours.</p></body></html>"},
    };
    for (const auto &page : pages) {
        QFile file(QDir(root).filePath(QStringLiteral("content/") + page.path));
        if (file.open(QIODevice::WriteOnly))
            file.write(page.body);
    }
    return root;
}

class WebPage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The suite may be set up more than once in a process, as when tests are repeated; the
        // running service is then kept.
        if (!server)
            server = new DevServer(pagesFolder());
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        // Comes before the screen is pushed, so the request list covers the screen's whole life.
        server->control(QStringLiteral("reset"));
        page = qobject_cast<KTWebViewController *>(scenes.push(QStringLiteral("KTWebViewController")));
        ASSERT_TRUE(page);
    }

    static QString address(const QString &path) { return server->contentBase().resolved(QUrl(path)).toString(); }
    static int requestsFor(const QString &path)
    {
        int count = 0;
        // Adds one for each request whose path matches: "pages/terms.html" is looked for as
        // "/content/pages/terms.html".
        for (const QJsonValue &entry : server->requests())
            count += entry[QStringLiteral("path")].toString() == QStringLiteral("/content/") + path;
        return count;
    }
    // Sets the address and waits for the load to end; false when it did not.
    bool load(const QString &path)
    {
        // loadFinished also comes after a failed load, so true means that the load ended, not that
        // it succeeded. Tests look at the page and error texts to tell which.
        QSignalSpy finished(page, &KTWebViewController::loadFinished);
        page->setUrl(address(path));
        return finished.wait(10000);
    }

    SceneWindow scenes;
    KTWebViewController *page = nullptr;
    static inline DevServer *server = nullptr;
};
}

TEST_F(WebPage, PagesAreShownAsRichTextAndFailuresKeepThePreviousOne)
{
    page->setTitle(QStringLiteral("Terms and Conditions"));
    EXPECT_EQ(findItem(page, QStringLiteral("titleLabel"))->property("text").toString(), QStringLiteral("Terms and Conditions"));
    // One second is shorter than the 3000 ms delay in the last case and well within the ten
    // seconds load() waits, so the time-out itself ends that load.
    page->setTimeoutInterval(1000);

    // The cases share one screen and their order matters: a failing case expects the text of the
    // last page that loaded. The server error still shows the terms, while the missing page and
    // the late answer still show the notes.
    const struct {
        const char *name;
        QString path;
        QJsonObject rule;  // applied to the path first, when not empty
        bool succeeds;
        QString pageHas;
        QString errorHas;
    } cases[] = {
        {"html page", termsPath, {}, true, QStringLiteral("<b>safely</b>"), {}},
        {"server error", termsPath, {{QStringLiteral("fail"), 1}, {QStringLiteral("status"), 500}}, false,
         QStringLiteral("<b>safely</b>"), QStringLiteral("could not be loaded")},
        {"plain text is escaped", notesPath, {}, true, QStringLiteral("1 &lt; 2 &amp; tasty"), {}},
        {"missing page", QStringLiteral("pages/none.html"), {}, false, QStringLiteral("1 &lt; 2 &amp; tasty"),
         QStringLiteral("could not be loaded")},
        {"no answer in time", termsPath, {{QStringLiteral("delay_ms"), 3000}, {QStringLiteral("count"), 1}}, false,
         QStringLiteral("1 &lt; 2 &amp; tasty"), QStringLiteral("no answer in time")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.rule.isEmpty()) {
            QJsonObject rule = c.rule;
            // The rule is completed on a copy, since the service matches it by the full path and
            // the case holds the relative one.
            rule.insert(QStringLiteral("path"), QString(QStringLiteral("/content/") + c.path));
            server->control(QStringLiteral("rule"), rule);
        }
        ASSERT_TRUE(load(c.path));
        EXPECT_EQ(page->url(), address(c.path));
        EXPECT_FALSE(page->isLoading());
        EXPECT_TRUE(page->pageText().contains(c.pageHas)) << page->pageText().toStdString();
        if (c.succeeds) {
            // The notes load straight after the server error, so this also shows that a success
            // clears the earlier message.
            EXPECT_TRUE(page->errorText().isEmpty());
        } else {
            EXPECT_TRUE(page->errorText().contains(c.errorHas)) << page->errorText().toStdString();
            EXPECT_TRUE(findItem(page, QStringLiteral("errorLabel"))) << "the failure is shown";
        }
    }
}

TEST_F(WebPage, EveryLoadAsksTheServiceAndNothingIsCached)
{
    EXPECT_EQ(page->timeoutInterval(), 30000);
    // A working cache is put in place on purpose; without one, nothing could be kept and the test
    // would prove nothing. The network manager takes ownership, so there is no delete here.
    auto *cache = new QNetworkDiskCache();
    cache->setCacheDirectory(TestSupport::makeTempDir(QStringLiteral("web-cache")));
    KTNetwork::shared().setCache(cache);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(load(termsPath));
    // The second load went to the service as well.
    EXPECT_EQ(requestsFor(termsPath), 2);
    EXPECT_FALSE(cache->metaData(QUrl(address(termsPath))).isValid()) << "the answer was not kept";
    // Takes the cache off the shared manager for later tests. This deletes it, so its metadata has
    // to be read before.
    KTNetwork::shared().setCache(nullptr);
}

TEST_F(WebPage, AnAddressThatIsNoWebPageLoadsNothing)
{
    for (const QString &text : {QString(), QStringLiteral("not an address"), QStringLiteral("ftp://127.0.0.1/x"),
                                QStringLiteral("http://")}) {
        SCOPED_TRACE(text.toStdString());
        page->setUrl(text);
        // The address is kept as given even though nothing is loaded from it.
        EXPECT_EQ(page->url(), text);
        EXPECT_FALSE(page->isLoading());
    }
    // Lets work queued by the four addresses run first, so a load started late would show up in
    // the checks below.
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_TRUE(page->pageText().isEmpty());
    EXPECT_FALSE(page->_onOpenInBrowserPress());
}

TEST_F(WebPage, ANewAddressReplacesALoadUnderWay)
{
    // Holds back the first page for 800 ms, so it is still under way when the second address
    // replaces it.
    server->control(QStringLiteral("rule"), {{QStringLiteral("path"), QString(QStringLiteral("/content/") + notesPath)},
                                             {QStringLiteral("delay_ms"), 800}});
    QSignalSpy finished(page, &KTWebViewController::loadFinished);
    page->setUrl(address(notesPath));
    page->setUrl(address(termsPath));
    ASSERT_TRUE(finished.wait(10000));
    // Waits beyond the 800 ms, so a late answer for the replaced page would have had time to
    // overwrite the text or to signal a second end.
    QTest::qWait(1200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(page->pageText().contains(QStringLiteral("<h1>Terms</h1>")));
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(WebPage, CloseDismissesTheScreenOnce)
{
    auto *navigation = scenes.navigation();
    // The root and the web page. With this known, a count of one at the end means that just the
    // page went.
    ASSERT_EQ(navigation->viewControllers().size(), 2);
    page->_onClosePress();
    page->_onClosePress();
    EXPECT_EQ(navigation->viewControllers().size(), 1) << "a second close does not pop the screen beneath";
}

TEST_F(WebPage, OpenInBrowserHandsThePageToTheBrowser)
{
    // In place before the press, so the address is recorded here.
    OpenedUrls browser;
    ASSERT_TRUE(load(termsPath));
    EXPECT_TRUE(page->_onOpenInBrowserPress());
    // Compares the whole list, so opening the page twice would fail as well.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(address(termsPath))});
}

// The delegate's pages, from the configured addresses, each pushed over the root stack with
// its title.
TEST_F(WebPage, TheDelegateShowsTheTermsAndThePrivacyPolicyWithTheirTitles)
{
    // The addresses point at the test's service and are set before the delegate is created, so
    // they hold whenever it reads them.
    qputenv("SAVORLANE_TERMS_URL", address(termsPath).toUtf8());
    qputenv("SAVORLANE_PRIVACY_URL", address(privacyPath).toUtf8());
    KTAppDelegate delegate(*scenes.navigation());
    const struct {
        const char *name;
        std::function<QObject *()> show;
        QString title;
        QString pageHas;
    } pages[] = {
        {"terms", [] { return KTAppDelegate::showTermsAndConditions(); }, QStringLiteral("Terms and Conditions"),
         QStringLiteral("<h1>Terms</h1>")},
        {"privacy", [] { return KTAppDelegate::showPrivacyPolicy(); }, QStringLiteral("Privacy Policy"),
         QStringLiteral("<h1>Privacy</h1>")},
    };
    for (const auto &c : pages) {
        SCOPED_TRACE(c.name);
        auto *shown = qobject_cast<KTWebViewController *>(c.show());
        ASSERT_TRUE(shown);
        // The privacy page opens while the terms page is still on the stack, so the top must be
        // the screen just returned.
        EXPECT_EQ(scenes.navigation()->topViewController(), shown);
        EXPECT_EQ(findItem(shown, QStringLiteral("titleLabel"))->property("text").toString(), c.title);
        // The load is begun inside the delegate's call, before a spy could be attached to the new
        // screen, so the test polls the text instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->pageText().isEmpty(); }, 10000)) << shown->errorText().toStdString();
        EXPECT_TRUE(shown->pageText().contains(c.pageHas)) << shown->pageText().toStdString();
    }
    // The environment belongs to the whole process, and later tests must not see these addresses.
    qunsetenv("SAVORLANE_TERMS_URL");
    qunsetenv("SAVORLANE_PRIVACY_URL");
}
