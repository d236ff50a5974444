/*
 * Looks up two strings, one marked with QT_TRANSLATE_NOOP, one bare.
 */
#include "platform/KTLocalized.h"

QString done()
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "DONE"));
}

QString missing()
{
    return KTLocalized::string("MISSING");
}
