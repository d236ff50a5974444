#include "KTMainViewController.h"

#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
#include "core/KTDataManager.h"
#include "platform/KTLocalized.h"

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
        ? KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_REFRESHED"))
              .arg(QLocale().toString(updated->toLocalTime(), QLocale::ShortFormat))
        : KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "MAIN_NOT_REFRESHED"));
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
