#pragma once

#include "presentation/KTBaseViewController.h"
#include "app/KTRootNavigation.h"

// The main screen. Until the catalogue screens arrive it greets the user, says when the
// catalogue was last refreshed and opens the screens that exist so far.
class KTMainViewController : public KTBaseViewController, public KTMainScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString refreshedText READ refreshedText NOTIFY refreshedTextChanged)

public:
    explicit KTMainViewController(QQuickItem *parent = nullptr);

    QString refreshedText() const { return refreshed; }
    void reload() override;

    Q_INVOKABLE void _onHowItWorksPress();
    Q_INVOKABLE void _onTermsPress();
    Q_INVOKABLE void _onSettingsPress(QQuickItem *button);

signals:
    void refreshedTextChanged();

private:
    QString refreshed;
};
