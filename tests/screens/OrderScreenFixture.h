#pragma once

#include "RemoteScreenTest.h"
#include "screens/KTCheckoutPantryViewController.h"
#include "screens/KTPantryCell.h"
#include "screens/KTRecipeOrderViewController.h"
#include "core/KTDataManager.h"
#include "model/KTPantry.h"
#include "model/KTRecipe.h"

#include <QTest>
#include <QUuid>

// A pantry product of a test recipe: its name and its price in cents.
struct PantryOption {
    QString name;
    int cents;
};

// The order screen pushed alone on a window of the device's size, with the pantry list its scene
// embeds; recipes are saved in the store in the server's form, with one variant each.
class OrderScreenTest : public RemoteScreenTest
{
protected:
    static std::shared_ptr<KTRecipe> orderRecipe(const QString &name, const QString &ingredients, int servings, int cents,
                                                 const QList<PantryOption> &pantry = {})
    {
        QVariantList products;
        for (const PantryOption &option : pantry) {
            // The same product in every recipe that offers it, as the service sends it.
            const QString uuid = QUuid::createUuidV5(QUuid(), option.name).toString(QUuid::WithoutBraces);
            products.append(QVariantMap{{QStringLiteral("uuid"), uuid},
                                        {QStringLiteral("name"), option.name},
                                        {QStringLiteral("variants"), QVariantList{variant(uuid, option.cents)}}});
        }
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto recipe = KTRecipe::importFromDictionary({{QStringLiteral("uuid"), uuid},
                                                      {QStringLiteral("id"), QString(QStringLiteral("order-") + uuid)},
                                                      {QStringLiteral("name"), name},
                                                      {QStringLiteral("ingredients_text"), ingredients},
                                                      {QStringLiteral("prep_time"), 20},
                                                      {QStringLiteral("total_time"), 85},
                                                      {QStringLiteral("serving_size"), servings},
                                                      {QStringLiteral("variants"), QVariantList{variant(uuid, cents)}},
                                                      {QStringLiteral("pantry"), products}});
        KTDataManager::save();
        return recipe;
    }

    struct Screen {
        explicit Screen(QSize size = SceneWindow::kPhone)
            : window(size)
        {
            order = qobject_cast<KTRecipeOrderViewController *>(window.push(QStringLiteral("KTRecipeOrderViewController")));
        }
        KTCheckoutPantryViewController *pantry() const { return order ? order->pantryList() : nullptr; }
        KTPantryCell *pantryCell(int row) const { return pantry() ? pantry()->visibleCell(row) : nullptr; }
        // Waits for the notified price to show the text.
        bool priceReads(const QString &text) const
        {
            return QTest::qWaitFor([&] { return order->totalPrice() == text; }, 2000);
        }
        bool tapPantryRow(int row)
        {
            KTPantryCell *cell = pantryCell(row);
            if (!cell)
                return false;
            QTest::mouseClick(window.window(), Qt::LeftButton, {},
                              cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
            return true;
        }

        SceneWindow window;
        KTRecipeOrderViewController *order = nullptr;
    };

private:
    static QVariantMap variant(const QString &owner, int cents)
    {
        return {{QStringLiteral("uuid"), QUuid::createUuidV5(QUuid(), owner + QStringLiteral("-variant")).toString(QUuid::WithoutBraces)},
                {QStringLiteral("name"), QStringLiteral("2 servings")},
                {QStringLiteral("price"), cents}};
    }
};
