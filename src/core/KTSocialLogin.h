#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QUrlQuery;

// Sign-in through the identity provider in the system browser: authorization code with PKCE
// (S256) and a state value. The redirect comes back to a one-shot loopback listener or to the
// application's URL scheme; the code is exchanged by a request of the app, so no token ever
// travels in a URL. One flow at a time; everything runs on the main thread.
class KTSocialLogin : public QObject
{
    Q_OBJECT

public:
    // How a failed flow is to be told to the user, in the order the sign-in screen decides it.
    enum class ErrorKind {
        UserMessage,     // the provider explained itself: show `userMessage` (plain text, capped)
        InvalidSession,  // the code was refused (replayed, expired): sign in again
        Cancelled,       // the person declined at the provider
        Unexpected,      // anything else; `kind` names it without any secret
    };
    struct Error
    {
        ErrorKind kind = ErrorKind::Unexpected;
        QString userMessage;
        QString description;  // safe to log: never holds a code, verifier, state or token
    };

    static KTSocialLogin &shared();

    // Opens the provider's authorization page; false, with nothing opened, while a flow runs.
    bool logIn();
    bool isPending() const;
    // Every URL the application is asked to open is offered here first; true when it was the
    // pending flow's redirect (accepted or refused), so nobody else looks at it.
    bool handleOpenURL(const QUrl &url);
    // The access token of the finished flow, until `dropToken` or `reset`.
    QString accessToken() const;
    void dropToken();
    // Forgets any pending flow and token (log-out).
    void reset();

signals:
    void loggedIn();
    void failed(const KTSocialLogin::Error &error);

private:
    explicit KTSocialLogin(QObject *parent = nullptr);
    ~KTSocialLogin() override;
    // The loopback listener's and the scheme's redirects: true when the pending flow took it.
    bool onRedirect(const QUrlQuery &query);
    void failFromProvider(const QString &error, const QString &description);
    void exchange(const QString &code);
    void fail(ErrorKind kind, const QString &userMessage, const QString &description);
    void endFlow();

    struct Flow;
    Flow *flow = nullptr;
    QString token;
};
