/*
 * Registers itself with KTUrlOpener for the given schemes on construction, records the addresses
 * passed to open(), and unregisters on destruction.
 */
#include "OpenedUrls.h"

#include "platform/KTUrlOpener.h"

OpenedUrls::OpenedUrls(const QStringList &schemes)
    : schemes(schemes)
{
    for (const QString &scheme : schemes)
        KTUrlOpener::setHandler(scheme, this, "open");
}

OpenedUrls::~OpenedUrls()
{
    for (const QString &scheme : schemes)
        KTUrlOpener::unsetHandler(scheme);
}

void OpenedUrls::open(const QUrl &url)
{
    opened.append(url);
}
