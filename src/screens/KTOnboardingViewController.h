#pragma once

#include "presentation/KTBaseViewController.h"

// The very first screen of a new installation: a welcome, and the way into the main screen.
class KTOnboardingViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KTOnboardingViewController(QQuickItem *parent = nullptr);

    Q_INVOKABLE void _onGetStartedPress();
};
