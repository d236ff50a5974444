#pragma once

#include "presentation/KTBaseViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTNavigationControllerDelegate.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The checkout: the three step screens (shipping, billing, delivery) in a navigation stack of
// its own, with the current step's title and back title, the progress buttons, and panels
// repeating the shipping address and the billing data already entered.
class KTCheckoutViewController : public KTBaseViewController, public KTNavigationControllerDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString backTitle READ backTitle NOTIFY stepChanged)
    // Per progress button: its background image ("" for none) and its title colour.
    Q_PROPERTY(QStringList stepImages READ stepImages NOTIFY stepChanged)
    Q_PROPERTY(QVariantList stepColors READ stepColors NOTIFY stepChanged)
    Q_PROPERTY(QStringList shippingLines READ shippingLines NOTIFY panelsChanged)
    Q_PROPERTY(QStringList billingLines READ billingLines NOTIFY panelsChanged)
    Q_PROPERTY(QQuickItem *shippingPanel MEMBER shippingPanelView NOTIFY outletsChanged)
    Q_PROPERTY(QQuickItem *billingPanel MEMBER billingPanelView NOTIFY outletsChanged)

public:
    static constexpr char kNavSegue[] = "SegueToCheckoutNav";
    static constexpr double kPanelFadeSeconds = 0.3;

    explicit KTCheckoutViewController(QQuickItem *parent = nullptr);

    int step() const { return currentStep; }
    void setStep(int step);
    QString title() const { return shownTitle; }
    void setTitle(const QString &title);
    QString backTitle() const { return shownBackTitle; }
    QStringList stepImages() const;
    QVariantList stepColors() const;
    QStringList shippingLines() const { return shippingText; }
    QStringList billingLines() const { return billingText; }
    KTMainNavController *stepsNavigation() const { return steps; }

    static QString _processVal(const std::optional<QString> &value);

    void viewDidLoad() override;
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override;
    void willShowViewController(KTMainNavController *navigationController, KTBaseViewController *screen,
                                bool animated) override;

    Q_INVOKABLE void _onBackPress();
    Q_INVOKABLE void _onShippingPress();
    Q_INVOKABLE void _onBillingPress();
    // Leaves checkout: the stack showing it goes back to its first screen.
    Q_INVOKABLE void done();

signals:
    void stepChanged();
    void panelsChanged();
    void outletsChanged();

private:
    void fillShippingPanel();
    void fillBillingPanel();
    void fillPanelAfterLeaving(void (KTCheckoutViewController::*fill)());
    void showPanels(bool animated);
    template <class Screen>
    void popToFirst();

    int currentStep = 0;
    QString shownTitle;
    QString shownBackTitle;
    QStringList shippingText{QString(), QString(), QString(), QString()};
    QStringList billingText{QString(), QString(), QString(), QString(), QString()};
    QPointer<KTMainNavController> steps;
    QQuickItem *shippingPanelView = nullptr;
    QQuickItem *billingPanelView = nullptr;
};
