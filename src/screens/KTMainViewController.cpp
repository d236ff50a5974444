#include "KTMainViewController.h"

#include "core/KTDataManager.h"

#include <QLocale>

KTMainViewController::KTMainViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
    reload();
}

void KTMainViewController::reload()
{
    const auto updated = KTDataManager::lastUpdated();
    const QString text = updated
        ? QStringLiteral("Catalogue refreshed %1").arg(QLocale().toString(updated->toLocalTime(), QLocale::ShortFormat))
        : QStringLiteral("The catalogue has not been refreshed yet");
    if (text == refreshed)
        return;
    refreshed = text;
    emit refreshedTextChanged();
}
