#pragma once

#include <QString>

namespace KTStoreText {
// Text as the store keeps it: UTF-8 cannot hold a lone UTF-16 surrogate, so text is taken
// through UTF-8 once on its way in, and what is held in memory always equals what is stored.
inline QString normalized(const QString &text)
{
    // Only a lone surrogate changes on the way (it becomes "?"): most text skips the round trip.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return QString::fromUtf8(text.toUtf8());
    }
    return text;
}
}
