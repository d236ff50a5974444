#include "KTStreamingSource.h"

#include "platform/KTLogging.h"

#include <dlfcn.h>

namespace {
constexpr const char *kSoup2 = "libsoup-2.4.so.1";
constexpr const char *kSoup3 = "libsoup-3.0.so.0";

bool loadSoup2()
{
    if (void *soup3 = dlopen(kSoup3, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(soup3);
        qCWarning(lcScreens) << "libsoup 3 is loaded already: streams stay on it";
        return false;
    }
    // Kept for the life of the process: GStreamer's source looks it up by name when it loads.
    if (!dlopen(kSoup2, RTLD_NOW | RTLD_LOCAL)) {
        qCWarning(lcScreens) << "could not load libsoup 2:" << dlerror();
        return false;
    }
    return true;
}
}

bool KTStreamingSource::prepare()
{
    static const bool soup2 = loadSoup2();
    return soup2;
}
