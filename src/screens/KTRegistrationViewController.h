#pragma once

#include "presentation/KTModalViewController.h"
#include "core/KTSocialLogin.h"
#include "server/KTServerDataManager.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>

class KTActivityOverlay;

// The panel through which a signed-out user registers, signs in with e-mail and password, or
// signs in through the identity provider. It closes itself once the session is signed in and
// reports the outcome once, through its completion.
class KTRegistrationViewController : public KTModalViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *signUpEmail MEMBER signUpEmailField NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *signUpPassword MEMBER signUpPasswordField NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *loginEmail MEMBER loginEmailField NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *loginPassword MEMBER loginPasswordField NOTIFY outletsChanged)
    Q_PROPERTY(bool alreadyMember READ alreadyMember NOTIFY alreadyMemberChanged)
    Q_PROPERTY(QString facebookLabel READ facebookLabel NOTIFY facebookLabelChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    using Completion = std::function<void(bool success)>;
    static constexpr qsizetype kMinimumFieldLength = 6;
    // A provider's message arrives inside a URL; this much of it is shown, as plain text.
    static constexpr qsizetype kProviderMessageLimit = 300;

    explicit KTRegistrationViewController(QQuickItem *parent = nullptr);

    void setOnComplete(Completion done) { onComplete = std::move(done); }
    bool alreadyMember() const { return memberMode; }
    QString facebookLabel() const { return providerLabel; }
    QVariantMap texts() const;
    // A sign-in or sign-up request is on its way; every path waits for it.
    bool isBusy() const { return pendingLogin; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    Q_INVOKABLE void _onAlreadyMember();
    Q_INVOKABLE void _onNotAMember();
    Q_INVOKABLE void _onSignUpPress();
    // Starts the provider's flow in the browser, unless it or a request is on its way.
    Q_INVOKABLE void _onFacebookPress();
    Q_INVOKABLE void _onLoginPress();
    Q_INVOKABLE void _onClosePress();
    Q_INVOKABLE void _onPrivacyPress();
    Q_INVOKABLE void _onTermsPress();
    Q_INVOKABLE void _onSwipeDown();
    // Return moves from an e-mail field to its password, and from a password to its form's
    // action; the field never takes the Return itself.
    Q_INVOKABLE bool textFieldShouldReturn(QQuickItem *field);

    // The provider's flow finished with a token: sign in to the service with it.
    void socialUserInfoFetched(const QString &token);
    // The provider's flow failed: tell the user as the failure's kind asks.
    void handleSocialError(const KTSocialLogin::Error &error);

signals:
    void outletsChanged();
    void alreadyMemberChanged();
    void facebookLabelChanged();

private:
    enum class Path { SignUp, SignIn, Social };

    void setMode(bool member, const QString &label);
    // The provider's flow tells this panel how it ended.
    void listenToSocialLogin();
    static QString fieldText(QQuickItem *field);
    void focusField(QQuickItem *field);
    // Sends one request under the overlay; its answer ends in finish().
    void send(Path path, const QString &overlayText, const std::function<void(KTServerDataManager::Completion)> &request);
    void showOverlay(const QString &text);
    void removeOverlay();
    // Every answer ends here: the overlay goes, the password is forgotten, and the panel closes
    // only when the session is really signed in.
    void finish(Path path, const std::shared_ptr<KTApiError> &error);
    void showFailure(Path path, const std::shared_ptr<KTApiError> &error);
    static QString okTitle();
    static QString signUpFailureMessage(const std::shared_ptr<KTApiError> &error);
    void _close(bool success);
    void clearPasswordFields();

    // The scene's fields, items of this screen's own view.
    QQuickItem *signUpEmailField = nullptr;
    QQuickItem *signUpPasswordField = nullptr;
    QQuickItem *loginEmailField = nullptr;
    QQuickItem *loginPasswordField = nullptr;
    bool memberMode = false;
    QString providerLabel;
    bool pendingLogin = false;
    QPointer<KTActivityOverlay> overlay;
    Completion onComplete;
    bool closed = false;
};
