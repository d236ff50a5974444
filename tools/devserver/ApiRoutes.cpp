/*
 * Connects the HTTP server to the in-memory accounts, catalogue and placed orders. Each handler
 * reads the header, path or JSON body it needs, asks one of those objects, and turns the result
 * into a JSON reply or an error body. Handlers are passed through TestControls::wrap before they
 * are registered. The handlers keep references, so the objects handed in must outlive the server.
 * The catch-all routes have to be added after the others, because httplib takes the first pattern
 * that matches.
 */
#include "ApiRoutes.h"

#include "Accounts.h"
#include "Catalogue.h"
#include "Checkout.h"
#include "Json.h"
#include "PlacedOrders.h"
#include "Replies.h"
#include "TestControls.h"

#include <QUrl>
#include <QUuid>

#include <httplib.h>

namespace devserver {
namespace {
using httplib::Request;
using httplib::Response;

// httplib gives an empty string for an absent header, so a request without a session is passed on
// to Accounts like any other and is not turned away here.
QString sessionOf(const Request &request)
{
    return fromUtf8(request.get_header_value("MC-Session"));
}

// The one path segment after `prefix` as the client encoded it, decoded: a code holding "/"
// arrives as "%2F" and stays one code, which the already decoded path cannot tell. Nothing
// when the encoded path has more segments.
std::optional<QString> typedSegment(const Request &request, const std::string &prefix)
{
    // request.target is the raw request line target, still encoded and with its query. Without a
    // "?" find returns npos, and substr then keeps the whole target.
    const std::string path = request.target.substr(0, request.target.find('?'));
    // An empty segment is refused as well as a second "/". After "/api/discount_code/", "A%2FB"
    // holds no literal slash and decodes to "A/B", while "A/B" gives nothing.
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()
        || path.find('/', prefix.size()) != std::string::npos)
        return std::nullopt;
    // Decoding comes last, after slashes were counted; done earlier, an encoded slash would look
    // like a separator. A "+" stays a plus sign here.
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(path.substr(prefix.size())));
}

ApiError signInFirst()
{
    return {401, QStringLiteral("AuthenticationError"), QStringLiteral("Sign in first.")};
}

// Two different identifiers travel in this reply: the outer "uuid" is the session, while the
// user's own uuid is inside "user".
void replyAccount(Response &response, const AccountResult &result)
{
    if (result.error)
        return replyError(response, *result.error);
    replyJson(response, QJsonObject{{QStringLiteral("uuid"), result.session}, {QStringLiteral("user"), result.user}});
}

// Unlike login, registration replies with the bare user dictionary and hands the session over in
// the MC-Session header, the one sessionOf reads on later requests. The header is set only after
// the error check, so a refused registration carries none.
void registerUser(Accounts &accounts, const Request &request, Response &response)
{
    const auto body = parseObject(request.body);
    if (!body)
        return replyError(response, bodyNotAnObject());
    const AccountResult result = accounts.registerUser(*body);
    if (result.error)
        return replyError(response, *result.error);
    response.set_header("MC-Session", result.session.toStdString());
    replyJson(response, result.user);
}

// The uuid comes from the path and the session from the header. Both go to Accounts, which decides
// whether they belong together; nothing is compared here.
void updateUser(Accounts &accounts, const Request &request, Response &response)
{
    const auto body = parseObject(request.body);
    if (!body)
        return replyError(response, bodyNotAnObject());
    const AccountResult result = accounts.updateUser(sessionOf(request), fromUtf8(request.matches[1]), *body);
    if (result.error)
        return replyError(response, *result.error);
    replyJson(response, result.user);
}

// Serves both methods of one route. GET returns every recipe; POST may narrow the list to those
// changed after a given moment.
void availableRecipes(const Catalogue &catalogue, const Request &request, Response &response)
{
    if (request.method != "POST")
        return replyJson(response, catalogue.recipes());
    const auto body = parseObject(request.body);
    if (!body)
        return replyError(response, bodyNotAnObject());
    // The key is the literal text "> updated", operator and space included. A body without it gets
    // the full list.
    const QString key = QStringLiteral("> updated");
    if (!body->contains(key))
        return replyJson(response, catalogue.recipes());
    // A key that is present but unreadable as a date is an error, not a full list, so that a
    // client does not take the answer for a filtered one.
    const auto after = dateFromValue(body->value(key));
    if (!after)
        return replyError(response, validationError(key, QStringLiteral("Expected a date value.")));
    replyJson(response, catalogue.recipesUpdatedAfter(*after));
}

// The session is checked before the body is even parsed, and an order is recorded only after
// checkOrder has passed it, so refused orders leave no trace in `orders`.
void checkout(const Accounts &accounts, const Catalogue &catalogue, PlacedOrders &orders, const Request &request,
              Response &response)
{
    if (!accounts.userOfSession(sessionOf(request)))
        return replyError(response, signInFirst());
    const auto order = parseObject(request.body);
    if (!order)
        return replyError(response, bodyNotAnObject());
    // "Today" is the UTC date, so card expiry and delivery dates do not depend on the time zone of
    // the machine.
    if (auto error = checkOrder(*order, catalogue, QDateTime::currentDateTimeUtc().date()))
        return replyError(response, *error);
    // The body is recorded as received. The uuid made below goes into the reply and is not passed
    // to `orders`.
    orders.record(*order);
    const QJsonObject placed{{QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    replyJson(response, QJsonObject{{QStringLiteral("order"), placed}});
}
}

// `controls` and the data objects are captured by reference in handlers that the server stores, so
// they must stay alive for as long as it serves.
void addApiRoutes(httplib::Server &server, Accounts &accounts, Catalogue &catalogue, PlacedOrders &orders,
                  TestControls &controls)
{
    // Every route below goes through this helper, which puts it under the controls' name "api". A
    // route registered without it would escape them.
    const auto route = [&controls](auto handler) { return controls.wrap("api", handler); };

    server.Put("/api/register/user", route([&accounts](const Request &request, Response &response) {
                   registerUser(accounts, request, response);
               }));
    server.Post("/api/login", route([&accounts](const Request &request, Response &response) {
                    const auto body = parseObject(request.body);
                    if (!body)
                        return replyError(response, bodyNotAnObject());
                    replyAccount(response, accounts.login(*body));
                }));
    server.Get("/api/logout", route([&accounts](const Request &request, Response &response) {
                   if (!accounts.endSession(sessionOf(request)))
                       return replyError(response, signInFirst());
                   replyJson(response, QJsonObject());
               }));
    // "[^/]+" takes exactly one path segment, which updateUser reads as matches[1].
    server.Post("/api/users/([^/]+)", route([&accounts](const Request &request, Response &response) {
                    updateUser(accounts, request, response);
                }));
    // The token is checked for presence and then dropped; no device is remembered.
    server.Put("/api/register/device", route([](const Request &request, Response &response) {
                   const auto body = parseObject(request.body);
                   if (!body)
                       return replyError(response, bodyNotAnObject());
                   // toString gives an empty string for anything but JSON text, so a missing or
                   // numeric token is refused too.
                   if (body->value(QStringLiteral("token")).toString().isEmpty())
                       return replyError(response, validationError(QStringLiteral("token"), QStringLiteral("No token.")));
                   replyJson(response, QJsonObject());
               }));

    // One wrapped handler is registered under both methods; availableRecipes tells them apart by
    // request.method.
    const auto available = route([&catalogue](const Request &request, Response &response) {
        availableRecipes(catalogue, request, response);
    });
    server.Get("/api/recipes/available", available);
    server.Post("/api/recipes/available", available);
    server.Get("/api/recipes/current", route([&catalogue](const Request &, Response &response) {
                   replyJson(response, catalogue.currentWeek());
               }));
    server.Get("/api/recipes/previous", route([&catalogue](const Request &, Response &response) {
                   replyJson(response, catalogue.previousWeek());
               }));
    // The pattern is ".+" because httplib matches the decoded path, where an encoded slash is
    // already a "/" and "[^/]+" would miss it. typedSegment then settles from the raw target
    // whether there really was one segment.
    server.Get("/api/delivery_windows/(.+)", route([&catalogue](const Request &request, Response &response) {
                   const auto segment = typedSegment(request, "/api/delivery_windows/");
                   if (!segment)
                       return replyError(response, notFound(fromUtf8(request.path)));
                   const QString postalCode = *segment;
                   const auto windows = catalogue.deliveryWindows(postalCode);
                   // Only a postal code the catalogue does not know is a 404. A known one whose
                   // windows are all withdrawn answers 200 with an empty array.
                   if (!windows)
                       return replyError(response, {404, QStringLiteral("DeliveryAreaError"),
                                                    QStringLiteral("There is no delivery to this postal code."),
                                                    postalCode});
                   replyJson(response, *windows);
               }));
    server.Get("/api/discount_code/(.+)", route([&catalogue](const Request &request, Response &response) {
                   const auto segment = typedSegment(request, "/api/discount_code/");
                   if (!segment)
                       return replyError(response, notFound(fromUtf8(request.path)));
                   const QString code = *segment;
                   const auto discount = catalogue.discountByCode(code);
                   if (!discount)
                       return replyError(response, {404, QStringLiteral("DiscountError"),
                                                    QStringLiteral("This discount code does not exist."), code});
                   replyJson(response, *discount);
               }));
    server.Post("/api/checkout", route([&accounts, &catalogue, &orders](const Request &request, Response &response) {
                    checkout(accounts, catalogue, orders, request, response);
                }));
    server.Get("/api/test_error", route([](const Request &, Response &response) {
                   replyError(response, {500, QStringLiteral("TestError"), QStringLiteral("This error was asked for.")});
               }));
}

// Call this after all other routes are added: its patterns match every path, and would otherwise
// take requests meant for them.
void addNotFoundRoutes(httplib::Server &server, const char *serverName, TestControls &controls)
{
    const auto missing = controls.wrap(serverName, [](const Request &request, Response &response) {
        replyError(response, notFound(fromUtf8(request.path)));
    });
    // httplib keeps a separate route list for each method, so the same handler is registered once
    // per method.
    server.Get(".*", missing);
    server.Post(".*", missing);
    server.Put(".*", missing);
    server.Patch(".*", missing);
    server.Delete(".*", missing);
}
}
