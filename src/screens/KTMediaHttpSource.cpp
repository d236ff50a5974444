// Debian 12's GStreamer source over libsoup 3 crashes in its own thread when a player stops
// while a segment downloads (a detail screen closed as its streamed movie loads); curl's source
// has no such fault. GStreamer reads the ranks once, when the first player or video item starts
// it, so they are set as the application object is made. A rank someone set for an HTTP source
// of their own choice is kept.
#include <QByteArray>
#include <QCoreApplication>

namespace {
void preferCurlHttpSource()
{
    QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (ranks.contains("httpsrc"))
        return;
    if (!ranks.isEmpty())
        ranks.append(',');
    ranks.append("curlhttpsrc:MAX");
    qputenv("GST_PLUGIN_FEATURE_RANK", ranks);
}
}

Q_COREAPP_STARTUP_FUNCTION(preferCurlHttpSource)
