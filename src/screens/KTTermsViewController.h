#pragma once

#include "presentation/KTBaseViewController.h"

// The terms acceptance screen: accepting records the moment, cancelling withdraws an earlier
// acceptance; either way the screen goes.
class KTTermsViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString messageText READ messageText CONSTANT)
    Q_PROPERTY(QString acceptTitle READ acceptTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    explicit KTTermsViewController(QQuickItem *parent = nullptr);

    QString titleText() const;
    QString messageText() const;
    QString acceptTitle() const;
    QString cancelTitle() const;

    Q_INVOKABLE void onAcceptPress();
    Q_INVOKABLE void onCancelPress();

private:
    void dismiss();
};
