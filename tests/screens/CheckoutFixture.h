#pragma once

#include "RemoteScreenTest.h"
#include "SampleCatalogueImport.h"

#include "account/KTDeliveryWindow.h"
#include "account/KTSession.h"
#include "account/KTUser.h"
#include "model/KTPantry.h"
#include "model/KTRecipe.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTClock.h"
#include "platform/KTLocalized.h"
#include "presentation/KTActivityOverlay.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTTextField.h"

#include <QJsonDocument>
#include <QTest>

// The checkout screens against the development service: a fresh signed-in account with a
// shipping address, an empty cart and no card, and the clock back to the system's after each
// test.
class CheckoutTest : public RemoteScreenTest
{
protected:
    static constexpr char kGoodCard[] = "4242424242424242";

    void SetUp() override
    {
        RemoteScreenTest::SetUp();
        KTPurchaseManager::initialize();
        KTPurchaseManager::emptyCart();
        KTPurchaseManager::paymentInfo(std::nullopt);
    }
    void TearDown() override
    {
        closeAlerts();
        KTClock::reset();
        KTPurchaseManager::emptyCart();
        KTPurchaseManager::paymentInfo(std::nullopt);
    }

    static QString tr(const char *key) { return KTLocalized::string(key); }

    // Registers a new account on the service and gives it a shipping address in 10001.
    static std::shared_ptr<KTUser> signIn()
    {
        static int next = 0;
        auto user = KTDataManager::session()->user();
        user->email = QStringLiteral("buyer%1.%2@example.test").arg(QCoreApplication::applicationPid()).arg(++next);
        user->password = QStringLiteral("longpassword");
        EXPECT_EQ(await([&](auto done) { KTServerDataManager::registerUser(user, done); }), nullptr);
        user = KTDataManager::session()->user();
        giveShippingAddress(*user);
        return user;
    }

    // An address in 10001, where the service delivers.
    static void giveShippingAddress(KTUser &user)
    {
        KTAddress &shipping = *user.shipping();
        shipping.firstName = QStringLiteral("Ada");
        shipping.lastName = QStringLiteral("Lovelace");
        shipping.street = QStringLiteral("1 Main St");
        shipping.city = QStringLiteral("New York");
        shipping.province = QStringLiteral("NY");
        shipping.postalCode = QStringLiteral("10001");
        shipping.phone = QStringLiteral("212-555-0100");
    }

    // The cart of a kit the service sells: the first sample recipe with one pantry product.
    static std::shared_ptr<KTRecipe> fillCartFromCatalogue()
    {
        if (KTRecipe::all().isEmpty()) {
            EXPECT_TRUE(importSampleCatalogue());
        }
        const auto recipe = KTRecipe::all().first();
        KTPurchaseManager::addToCart(recipe, 1);
        return recipe;
    }

    // A product of the local store only, with one variant at `cents`.
    static std::shared_ptr<KTProduct> product(bool recipe, const QString &uuid, const QString &name, int cents, int serves = 2)
    {
        const QVariantMap variant{{QStringLiteral("uuid"), QString(uuid + QStringLiteral("-v"))}, {QStringLiteral("price"), cents}};
        const QVariantMap dictionary{{QStringLiteral("uuid"), uuid},
                                     {QStringLiteral("id"), uuid},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("serving_size"), serves},
                                     {QStringLiteral("variants"), QVariantList{variant}}};
        std::shared_ptr<KTProduct> made;
        if (recipe)
            made = KTRecipe::importFromDictionary(dictionary);
        else
            made = KTPantry::importFromDictionary(dictionary);
        KTDataManager::save();
        return made;
    }

    // A field of the scene, shown or not.
    static QQuickItem *field(QQuickItem *root, const QString &objectName) { return root->findChild<QQuickItem *>(objectName); }
    static void type(QQuickItem *root, const QString &objectName, const QString &text)
    {
        QQuickItem *field = CheckoutTest::field(root, objectName);
        ASSERT_TRUE(field) << objectName.toStdString();
        KTTextField::of(field)->setText(text);
    }
    static QString fieldText(QQuickItem *root, const QString &objectName)
    {
        QQuickItem *field = CheckoutTest::field(root, objectName);
        return field ? KTTextField::of(field)->text() : QStringLiteral("<no field>");
    }

    // "title / message" of each open alert.
    static QStringList alertTexts()
    {
        QStringList texts;
        for (auto *alert : KTAlertView::openAlerts())
            texts.append(alert->content().title + QStringLiteral(" / ") + alert->content().message);
        return texts;
    }
    static QString alert(const QString &title, const QString &message) { return title + QStringLiteral(" / ") + message; }

    // How many requests the service saw for the API path ("delivery_windows/10001").
    static int apiCalls(const QString &method, const QString &path)
    {
        return int(apiRequests().count(method + QStringLiteral(" /api/") + path));
    }
    static void awaitIdle() { ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30))); }
};
