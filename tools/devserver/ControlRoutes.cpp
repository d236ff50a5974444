#include "ControlRoutes.h"

#include "Catalogue.h"
#include "Json.h"
#include "OAuthProvider.h"
#include "PlacedOrders.h"
#include "Replies.h"
#include "TestControls.h"

#include <httplib.h>

namespace devserver {
namespace {
using httplib::Request;
using httplib::Response;

void replyDone(Response &response, const std::optional<ApiError> &error)
{
    if (error)
        return replyError(response, *error);
    replyJson(response, QJsonObject());
}

// Changes the catalogue's weeks from {"current": [uuids], "previous": [uuids]}; either may be left out.
std::optional<ApiError> setWeeks(Catalogue &catalogue, const QJsonObject &weeks)
{
    const QString current = QStringLiteral("current");
    const QString previous = QStringLiteral("previous");
    // Both keys are checked before either week is changed, so a malformed "previous" leaves
    // "current" unapplied as well. A key set to null counts as present and is refused, while an
    // empty array is passed on as the new week.
    for (const QString &key : {current, previous}) {
        if (weeks.contains(key) && !weeks.value(key).isArray())
            return validationError(key, QStringLiteral("Expected an array of recipe uuids."));
    }
    if (weeks.contains(current))
        catalogue.setCurrentWeek(weeks.value(current).toArray());
    if (weeks.contains(previous))
        catalogue.setPreviousWeek(weeks.value(previous).toArray());
    return std::nullopt;
}

// Takes back {"discount_code": code} and/or {"delivery_window": id} until the next reset.
std::optional<ApiError> withdraw(Catalogue &catalogue, const QJsonObject &request)
{
    const QString code = QStringLiteral("discount_code");
    const QString window = QStringLiteral("delivery_window");
    if (!request.contains(code) && !request.contains(window))
        return validationError(code, QStringLiteral("Name a \"discount_code\" or a \"delivery_window\"."));
    if (request.contains(code) && !catalogue.withdrawDiscount(request.value(code).toString()))
        return validationError(code, QStringLiteral("The catalogue has no such discount code."));
    if (request.contains(window) && !catalogue.withdrawDeliveryWindow(idText(request.value(window))))
        return validationError(window, QStringLiteral("The catalogue has no such delivery window."));
    return std::nullopt;
}

// A control that takes a JSON object and answers {} or an error.
httplib::Server::Handler objectControl(std::function<std::optional<ApiError>(const QJsonObject &)> apply)
{
    return [apply = std::move(apply)](const Request &request, Response &response) {
        // An empty body counts as {}, so a bare POST applies the command's defaults; for
        // /_control/oauth that means plain approval.
        const auto body = parseObject(request.body.empty() ? std::string("{}") : request.body);
        if (!body)
            return replyError(response, bodyNotAnObject());
        replyDone(response, apply(*body));
    };
}
}

void addControlRoutes(httplib::Server &server, TestControls &controls, Catalogue &catalogue, PlacedOrders &orders,
                      OAuthProvider &provider)
{
    server.Post("/_control/rule", objectControl([&controls](const QJsonObject &rule) { return controls.setRule(rule); }));
    server.Post("/_control/hold", objectControl([&controls](const QJsonObject &hold) { return controls.hold(hold); }));
    server.Post("/_control/release", [&controls](const Request &, Response &response) {
        controls.release();
        replyJson(response, QJsonObject());
    });
    server.Post("/_control/reset", [&controls, &catalogue, &orders, &provider](const Request &, Response &response) {
        controls.reset();
        catalogue.restoreWithdrawn();
        orders.clear();
        provider.resetConsent();
        replyJson(response, QJsonObject());
    });
    server.Get("/_control/requests", [&controls](const Request &, Response &response) {
        replyJson(response, controls.requestLog());
    });
    server.Get("/_control/orders", [&orders](const Request &, Response &response) {
        replyJson(response, orders.list());
    });
    server.Post("/_control/withdraw",
                objectControl([&catalogue](const QJsonObject &request) { return withdraw(catalogue, request); }));
    server.Get("/_control/stats", [&controls](const Request &, Response &response) {
        replyJson(response, controls.stats());
    });
    server.Post("/_control/recipes", [&catalogue](const Request &request, Response &response) {
        const auto recipe = parseObject(request.body);
        if (!recipe)
            return replyError(response, bodyNotAnObject());
        if (recipe->value(QStringLiteral("uuid")).toString().isEmpty())
            return replyError(response, validationError(QStringLiteral("uuid"), QStringLiteral("The recipe has no uuid.")));
        replyJson(response, catalogue.upsertRecipe(*recipe, QDateTime::currentDateTimeUtc()));
    });
    server.Post("/_control/oauth",
                objectControl([&provider](const QJsonObject &consent) { return provider.setConsent(consent); }));
    server.Post("/_control/weeks",
                objectControl([&catalogue](const QJsonObject &weeks) { return setWeeks(catalogue, weeks); }));
}
}
