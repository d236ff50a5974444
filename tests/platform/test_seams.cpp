// What tests put in place of the world: the clock, the way the device is held, and whatever
// opens an address (the mail composer, the browser).
#include "platform/KTClock.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTUrlOpener.h"
#include "OpenedUrls.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <vector>

TEST(Clock, ASetMomentHoldsUntilMovedOrReset)
{
    const QDateTime moment = QDateTime(QDate(2026, 3, 2), QTime(13, 59), Qt::UTC);
    // Fourteen hours ahead of UTC, 13:59 on 2 March reads as 03:59 on 3 March. The date differs
    // but the instant does not, and the instant is what has to be kept.
    KTClock::setNow(moment.toOffsetFromUtc(14 * 3600));
    EXPECT_EQ(KTClock::now(), moment);
    EXPECT_EQ(KTClock::now().timeSpec(), Qt::UTC) << "always in UTC, whatever zone the moment was given in";
    KTClock::advance(120);
    EXPECT_EQ(KTClock::now(), moment.addSecs(120));
    KTClock::reset();
    // The two clock readings are taken at slightly different times, hence a tolerance of five
    // seconds instead of equality.
    EXPECT_LE(qAbs(KTClock::now().secsTo(QDateTime::currentDateTimeUtc())), 5);
    // After reset() there is no set moment to move. If this took effect, now() would lag by 3600
    // seconds, far outside the tolerance.
    KTClock::advance(-3600);
    EXPECT_LE(qAbs(KTClock::now().secsTo(QDateTime::currentDateTimeUtc())), 5) << "the system clock is not moved";
}

TEST(DeviceOrientation, EachChangeIsAnnouncedOnce)
{
    std::vector<int> announced;
    auto &centre = KTNotificationCenter::defaultCenter();
    int owner = 0;
    centre.addObserver(&owner, KTDeviceOrientation::didChangeNotification, nullptr, [&](const KTNotification &note) {
        announced.push_back(note.userInfo.value(KTDeviceOrientation::orientationUserInfoKey).toInt());
    });
    // The orientation is shared by the whole process and may hold any value here. Setting it and
    // dropping what that announced gives a known start, so the first step below is a real change.
    KTDeviceOrientation::set(Qt::PortraitOrientation);
    announced.clear();
    // The second step repeats the orientation already held and expects no announcement.
    const struct {
        Qt::ScreenOrientation to;
        std::vector<int> announced;
    } steps[] = {
        {Qt::LandscapeOrientation, {Qt::LandscapeOrientation}},
        {Qt::LandscapeOrientation, {}},
        {Qt::InvertedLandscapeOrientation, {Qt::InvertedLandscapeOrientation}},
        {Qt::PortraitOrientation, {Qt::PortraitOrientation}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(int(step.to));
        KTDeviceOrientation::set(step.to);
        EXPECT_EQ(KTDeviceOrientation::current(), step.to);
        EXPECT_EQ(announced, step.announced);
        announced.clear();
    }
    // The default centre outlives this test while the observer refers to its locals, so the
    // registration must end before they do.
    centre.removeObserver(&owner);
}

TEST(DeviceOrientation, FollowsTheScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // Unless the screen itself is inverted portrait, the match below shows that follow() takes
    // over the screen's orientation at once, without waiting for a change.
    KTDeviceOrientation::set(Qt::InvertedPortraitOrientation);
    KTDeviceOrientation::follow(screen);
    EXPECT_EQ(KTDeviceOrientation::current(), screen->orientation());
}

TEST(UrlOpener, AHandlerSeesEachAddressAsGiven)
{
    const QStringList schemes{QStringLiteral("mailto"), QStringLiteral("http"), QStringLiteral("https")};
    OpenedUrls recorder(schemes);
    const char *addresses[] = {
        "mailto:?subject=Lemon%20Thyme%20Roast%20Chicken&body=%3Ca%20href%3D%22savorlane%3A%2F%2Frecipe%2Froast%22%3E",
        "mailto:cook@example.org",
        "https://127.0.0.1:8443/content/pages/terms.html",
        "http://127.0.0.1:8080/content/pages/privacy.html?lang=en#top",
    };
    for (const char *address : addresses) {
        SCOPED_TRACE(address);
        const QUrl url = QUrl::fromEncoded(address);
        EXPECT_TRUE(KTUrlOpener::open(url));
        ASSERT_FALSE(recorder.opened.isEmpty());
        // Comparing encoded bytes catches any change to the percent escapes, such as %22 turned
        // back into a quote. takeLast() also empties the list, so the next check proves there was
        // exactly one delivery.
        EXPECT_EQ(recorder.opened.takeLast().toEncoded(), QByteArray(address));
        EXPECT_TRUE(recorder.opened.isEmpty());
        EXPECT_TRUE(KTUrlOpener::canOpen(url.scheme()));
    }
    // Neither address has a scheme to find a handler by, so open() must refuse both without
    // reaching the recorder.
    EXPECT_FALSE(KTUrlOpener::open(QUrl()));
    EXPECT_FALSE(KTUrlOpener::open(QUrl(QStringLiteral("no scheme"))));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST(UrlOpener, ASchemeWithoutHandlerCannotOpen)
{
    const QString scheme = QStringLiteral("savorlane-nobody-handles");
    EXPECT_FALSE(KTUrlOpener::canOpen(scheme));
    {
        OpenedUrls recorder({scheme});
        // Schemes are matched without regard to case.
        EXPECT_TRUE(KTUrlOpener::canOpen(scheme.toUpper()));
    }
    EXPECT_FALSE(KTUrlOpener::canOpen(scheme)) << "the handler went with its recorder";
}
