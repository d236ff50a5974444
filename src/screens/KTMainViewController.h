#pragma once

#include "KTBaseViewController.h"
#include "app/KTRootNavigation.h"

// The main screen. Until the catalogue screens arrive it greets the user and says when the
// catalogue was last refreshed.
class KTMainViewController : public KTBaseViewController, public KTMainScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString refreshedText READ refreshedText NOTIFY refreshedTextChanged)

public:
    explicit KTMainViewController(QQuickItem *parent = nullptr);

    QString refreshedText() const { return refreshed; }
    void reload() override;

signals:
    void refreshedTextChanged();

private:
    QString refreshed;
};
