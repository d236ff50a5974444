#include "KTMainViewController.h"

#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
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

void KTMainViewController::_onHowItWorksPress()
{
    if (auto *navigation = navigationController())
        navigation->pushScreen(QStringLiteral("KTHowItWorksViewController"), true);
}

void KTMainViewController::_onTermsPress()
{
    if (auto *navigation = navigationController())
        navigation->pushScreen(QStringLiteral("KTTermsViewController"), true);
}

void KTMainViewController::_onSettingsPress(QQuickItem *button)
{
    KTPopoverController::present(QStringLiteral("KTSettingsViewController"), button, QSizeF(280, 56));
}
