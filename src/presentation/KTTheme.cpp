#include "KTTheme.h"

#include "utilities/KTGeneralUtilities.h"

QColor KTTheme::accent()
{
    return KTGeneralUtilities::blueColor();
}

QColor KTTheme::accentPressed()
{
    return QColor(0x2a, 0x6f, 0xbd);
}

QColor KTTheme::muted()
{
    return KTGeneralUtilities::lightGreyColor();
}
