#pragma once

#include <QString>

namespace KTStoreText {
// Text as the store keeps it: UTF-8 cannot hold a lone UTF-16 surrogate, so text is taken
// through UTF-8 once on its way in, and what is held in memory always equals what is stored.
inline QString normalized(const QString &text)
{
    return QString::fromUtf8(text.toUtf8());
}
}
