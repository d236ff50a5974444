/*
 * Checks how configuration values are chosen: a well-formed environment variable wins, and a
 * malformed one is ignored in favour of the value built in through config.h. The tests set a
 * variable, call the getter and compare, several times in one process, so the getters must read
 * the environment at call time and not keep an earlier answer. The environment is shared by the
 * whole process, which is why overrides are tied to a scope and undone at its end. The last test
 * applies a similar order to the device idiom: argument, then environment, then screen size.
 */
#include "platform/KTConfig.h"
#include "platform/KTIdiom.h"

#include <gtest/gtest.h>

#include "config.h"

#include <QRegularExpression>
#include <QUrl>

#include <functional>
#include <QTcpSocket>

namespace {
// One row for the address check: `https` is passed on as its second argument, and `accepted` says
// whether the returned problem text must be empty.
struct AddressCase {
    const char *text;
    bool https;
    bool accepted;
};

// Restores one environment variable when the test ends.
class ScopedEnv
{
public:
    // The initialisers save the old state before the body overwrites it; reading it after qputenv
    // would save the new value. Just the pointer to the name is kept, so the name must outlive the
    // object, as a string literal does.
    ScopedEnv(const char *name, const QByteArray &value) : name(name), old(qgetenv(name)), had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // `had` tells the two apart and an unset variable ends up unset again.
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char *name;
    QByteArray old;
    bool had;
};
}

TEST(Config, BaseAddressRules)
{
    const AddressCase cases[] = {
        {"https://127.0.0.1:8443/api/", true, true},
        {"https://api.example.org/", true, true},
        {"http://127.0.0.1:8443/api/", true, true},
        {"http://localhost:8443/api/", true, true},
        {"http://10.0.0.2:8443/api/", true, false},
        {"https://127.0.0.1:8443/api", true, false},
        {"https://127.0.0.1/api/?x=1", true, false},
        {"http://127.0.0.1:8080/content/", false, true},
        {"ftp://127.0.0.1/content/", false, false},
        {"/content/", false, false},
        {"not an address", false, false},
    };
    for (const auto &c : cases) {
        const QString problem = KTConfig::checkBaseAddress(QString::fromUtf8(c.text), c.https);
        EXPECT_EQ(problem.isEmpty(), c.accepted) << c.text << ": " << problem.toStdString();
    }
}

TEST(Config, EnvironmentOverridesAndRejectsBadOnes)
{
    {
        ScopedEnv api("SAVORLANE_API_BASE", "https://10.0.0.2:9443/v2/");
        EXPECT_EQ(KTConfig::apiBase().toString(), QStringLiteral("https://10.0.0.2:9443/v2/"));
    }
    {
        // The same host and path passed with https just above, so the scheme alone causes the
        // fallback here.
        ScopedEnv api("SAVORLANE_API_BASE", "http://10.0.0.2:9443/v2/");
        EXPECT_EQ(KTConfig::apiBase().toString(), QString::fromUtf8(kt::buildconfig::apiBase)) << "plain http is refused";
    }
    {
        ScopedEnv oauth("SAVORLANE_OAUTH_BASE", "http://10.0.0.2:9443/oauth/");
        EXPECT_EQ(KTConfig::oauthBase().toString(), QString::fromUtf8(kt::buildconfig::oauthBase))
            << "the identity provider follows the API's rule";
    }
    // Content may come over plain http from a host that is not loopback, unlike the two bases
    // above.
    ScopedEnv content("SAVORLANE_CONTENT_BASE", "http://10.0.0.2:8080/files/");
    EXPECT_EQ(KTConfig::contentBase().toString(), QStringLiteral("http://10.0.0.2:8080/files/"));
}

TEST(Config, PageAddressesComeFromTheEnvironmentWhenWellFormed)
{
    const struct {
        const char *variable;
        // Holds the getter itself, not its result, so that it runs in the loop after the override
        // is in place.
        std::function<QUrl()> address;
        const char *builtIn;
    } pages[] = {{"SAVORLANE_TERMS_URL", KTConfig::termsUrl, kt::buildconfig::termsUrl},
                 {"SAVORLANE_PRIVACY_URL", KTConfig::privacyUrl, kt::buildconfig::privacyUrl},
                 {"SAVORLANE_WEBSITE_URL", KTConfig::websiteUrl, kt::buildconfig::websiteUrl},
                 {"SAVORLANE_FACEBOOK_URL", KTConfig::facebookUrl, kt::buildconfig::facebookUrl}};
    const std::pair<const char *, bool> overrides[] = {
        {"https://savorlane.example/legal/page.html", true},
        {"http://10.0.0.2:8080/pages/page.html?lang=en", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"pages/page.html", false},
    };
    for (const auto &page : pages) {
        for (const auto &[text, accepted] : overrides) {
            SCOPED_TRACE(std::string(page.variable) + "=" + text);
            ScopedEnv env(page.variable, text);
            EXPECT_EQ(page.address(), QUrl(QString::fromUtf8(accepted ? text : page.builtIn)));
        }
    }
}

// Texts that end up in mail the app writes: an override must keep to its form, or the
// built-in value stays (a support address cannot smuggle in a second recipient or a header).
TEST(Config, MailSettingsComeFromTheEnvironmentWhenWellFormed)
{
    // In a mailto link "?" starts the header fields and a comma separates recipients, hence the
    // refused addresses. For the account, 9 characters pass and 19 do not, nor does a leading "@".
    // The footer comes back exactly as set, with "<", ">" and "&" unescaped, but a line break is
    // refused.
    const struct {
        const char *variable;
        std::function<QString()> text;
        const char *builtIn;
        const char *override;
        bool accepted;
    } cases[] = {
        {"SAVORLANE_SUPPORT_EMAIL", KTConfig::supportEmail, kt::buildconfig::supportEmail, "help@kitchen.example", true},
        {"SAVORLANE_SUPPORT_EMAIL", KTConfig::supportEmail, kt::buildconfig::supportEmail, "help@kitchen.example?cc=x@y.z", false},
        {"SAVORLANE_SUPPORT_EMAIL", KTConfig::supportEmail, kt::buildconfig::supportEmail, "a@b.c,d@e.f", false},
        {"SAVORLANE_SUPPORT_EMAIL", KTConfig::supportEmail, kt::buildconfig::supportEmail, "no-at-sign", false},
        {"SAVORLANE_TWITTER_ACCOUNT", KTConfig::twitterAccount, kt::buildconfig::twitterAccount, "kitchen_2", true},
        {"SAVORLANE_TWITTER_ACCOUNT", KTConfig::twitterAccount, kt::buildconfig::twitterAccount, "@kitchen", false},
        {"SAVORLANE_TWITTER_ACCOUNT", KTConfig::twitterAccount, kt::buildconfig::twitterAccount, "a_name_far_too_long", false},
        {"SAVORLANE_FOOTER_LINE", KTConfig::footerLine, kt::buildconfig::footerLine, "Cook <well> & often.", true},
        {"SAVORLANE_FOOTER_LINE", KTConfig::footerLine, kt::buildconfig::footerLine, "two\nlines", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.override);
        ScopedEnv env(c.variable, c.override);
        EXPECT_EQ(c.text(), QString::fromUtf8(c.accepted ? c.override : c.builtIn));
    }
}

TEST(Config, BuiltInKeysHaveTheirForms)
{
    // The anchors make the length part of the check: a key with 39 or 41 digits fails, and so do
    // capital letters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(KTConfig::crashReporterKey()).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{60}$")).match(KTConfig::analyticsKey()).hasMatch());
    EXPECT_TRUE(KTConfig::apiBase().toString().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(KTConfig::checkMailAddress(KTConfig::supportEmail()).isEmpty());
}

// The shared test main points the service addresses at a loopback port where nothing listens,
// so a test that starts no service of its own never reaches the built-in ones.
TEST(Config, TestsStartWithServiceAddressesThatRefuseConnections)
{
    const std::pair<QUrl, const char *> bases[] = {{KTConfig::apiBase(), kt::buildconfig::apiBase},
                                                   {KTConfig::contentBase(), kt::buildconfig::contentBase},
                                                   {KTConfig::oauthBase(), kt::buildconfig::oauthBase}};
    for (const auto &[base, builtIn] : bases) {
        SCOPED_TRACE(base.toString().toStdString());
        EXPECT_NE(base, QUrl(QString::fromUtf8(builtIn)));
        EXPECT_EQ(base.host(), QStringLiteral("127.0.0.1"));
        QTcpSocket socket;
        // The address must carry an explicit port: without one, port() is -1 and the cast would
        // turn it into 65535.
        socket.connectToHost(base.host(), quint16(base.port()));
        EXPECT_FALSE(socket.waitForConnected(5000));
        // A refusal, as opposed to a time-out, shows that requests to this address fail at once
        // and do not hold a test up.
        EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }
}

TEST(Idiom, CommandLineThenEnvironmentThenScreenSize)
{
    // The argument wins although 320x568 is the phone's own window size.
    EXPECT_EQ(KTDeviceIdiom::choose(QStringLiteral("tablet"), QSize(320, 568)), KTIdiom::Tablet);
    EXPECT_EQ(KTDeviceIdiom::choose(QString(), QSize(1024, 768)), KTIdiom::Tablet);
    EXPECT_EQ(KTDeviceIdiom::choose(QString(), QSize(800, 600)), KTIdiom::Phone);
    // Declared after the size checks because they need the environment to leave the choice open.
    // From here on 800x600, a phone by size, becomes a tablet unless the argument names a known
    // idiom.
    ScopedEnv idiom("SAVORLANE_IDIOM", "tablet");
    EXPECT_EQ(KTDeviceIdiom::choose(QString(), QSize(800, 600)), KTIdiom::Tablet);
    EXPECT_EQ(KTDeviceIdiom::choose(QStringLiteral("phone"), QSize(1024, 768)), KTIdiom::Phone);
    EXPECT_EQ(KTDeviceIdiom::choose(QStringLiteral("watch"), QSize(800, 600)), KTIdiom::Tablet) << "an unknown value falls through";
    EXPECT_EQ(KTDeviceIdiom::windowSize(KTIdiom::Phone), QSize(320, 568));
    EXPECT_EQ(KTDeviceIdiom::windowSize(KTIdiom::Tablet), QSize(1024, 768));
}
