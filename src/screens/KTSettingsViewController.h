#pragma once

#include "presentation/KTPopoverContentController.h"

// The settings popover of the side menu: one row that logs the user in or out.
class KTSettingsViewController : public KTPopoverContentController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString loginButtonTitle READ loginButtonTitle NOTIFY loginButtonTitleChanged)
    Q_PROPERTY(QString accountTitle READ accountTitle CONSTANT)

public:
    // The overlay's text while logging out, from the catalogue.
    static QString authenticatingText();

    explicit KTSettingsViewController(QQuickItem *parent = nullptr);

    QString loginButtonTitle() const { return loginTitle; }
    QString accountTitle() const;

    void viewWillAppear(bool animated) override;
    // Logs out through the server, under an overlay, when a user is logged in; otherwise
    // closes the popover and offers the login panel.
    Q_INVOKABLE void _onLoginPress();

signals:
    void loginButtonTitleChanged();

private:
    void refreshLoginTitle();

    QString loginTitle;
};
