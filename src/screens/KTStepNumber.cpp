#include "KTStepNumber.h"

#include "platform/KTLocalized.h"

QString KTStepNumber::text(int index)
{
    // The catalogue's words take the number as %1; without an entry the key itself is the format.
    QString format = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "%d."));
    format.replace(QLatin1String("%d"), QLatin1String("%1"));
    return format.arg(index);
}
