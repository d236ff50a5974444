/*
 * Keeps the process's idiom in one atomic, so any thread can read it without a lock, and works out
 * which idiom suits a command line, environment and screen. choose() only returns its answer:
 * current() keeps giving Unspecified until set() stores one.
 */
#include "KTIdiom.h"

#include "KTLogging.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<KTIdiom> currentIdiom{KTIdiom::Unspecified};
}

KTIdiom KTDeviceIdiom::current()
{
    return currentIdiom.load();
}

void KTDeviceIdiom::set(KTIdiom idiom)
{
    currentIdiom.store(idiom);
}

std::optional<KTIdiom> KTDeviceIdiom::parse(const QString &text)
{
    if (text == QLatin1String("phone"))
        return KTIdiom::Phone;
    if (text == QLatin1String("tablet"))
        return KTIdiom::Tablet;
    return std::nullopt;
}

KTIdiom KTDeviceIdiom::choose(const QString &commandLineValue, const QSize &screenSize)
{
    // An empty source is skipped silently and an unknown word with a warning, so a typo falls
    // through to the next choice.
    for (const QString &requested : {commandLineValue, qEnvironmentVariable("SAVORLANE_IDIOM")}) {
        if (requested.isEmpty())
            continue;
        if (const auto idiom = parse(requested))
            return *idiom;
        qCWarning(lcPlatform).noquote() << "unknown idiom" << requested << "(use phone or tablet)";
    }
    // The shorter side decides, so rotation does not matter: 768 by 1024 is a tablet, 1920 by 720
    // a phone.
    return std::min(screenSize.width(), screenSize.height()) >= 768 ? KTIdiom::Tablet : KTIdiom::Phone;
}

QSize KTDeviceIdiom::windowSize(KTIdiom idiom)
{
    return idiom == KTIdiom::Tablet ? QSize(1024, 768) : QSize(320, 568);
}
