/*
 * Exposes an identity provider through two HTTP endpoints on the given server. Both handlers pass
 * through the test controls under the name "api", so rules, holds and the request log apply to
 * them too. A handler only hands the request's parameters to the provider and turns its answer
 * into status, headers and body. The lambdas keep a reference to the provider, so it must outlive
 * the server's request handling.
 */
#include "OAuthRoutes.h"

#include "Json.h"
#include "OAuthProvider.h"
#include "TestControls.h"

#include <httplib.h>

namespace devserver {
namespace {
using httplib::Request;
using httplib::Response;

void replyPage(Response &response, int status, const QString &text)
{
    response.status = status;
    response.set_content("<!doctype html><title>Sign-in</title><p>" + text.toHtmlEscaped().toStdString() + "</p>\n",
                         "text/html; charset=utf-8");
}

void authorize(OAuthProvider &provider, const Request &request, Response &response)
{
    const OAuthProvider::Authorization answer = provider.authorize(request.params);
    // Without a location there is no address to redirect to, so the problem is shown as a page
    // with status 400.
    if (!answer.location)
        return replyPage(response, 400, answer.problem);
    response.status = 302;
    response.set_header("Location", *answer.location);
    response.set_header("Cache-Control", "no-store");
}

void token(OAuthProvider &provider, const Request &request, Response &response)
{
    OAuthProvider::TokenReply reply;
    // Compares only the start, so "application/x-www-form-urlencoded; charset=utf-8" passes too.
    // On any other type the provider is not called and the status stays TokenReply's default.
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
        reply.body = QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_request")}};
    } else {
        // Only the body counts: a code in the address would have travelled in the clear.
        httplib::Params form;
        httplib::detail::parse_query_text(request.body, form);
        reply = provider.exchange(form);
    }
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(toJsonText(reply.body), "application/json; charset=utf-8");
}
}

void addOAuthRoutes(httplib::Server &server, OAuthProvider &provider, TestControls &controls)
{
    server.Get("/oauth/authorize", controls.wrap("api", [&provider](const Request &request, Response &response) {
                   authorize(provider, request, response);
               }));
    server.Post("/oauth/token", controls.wrap("api", [&provider](const Request &request, Response &response) {
                    token(provider, request, response);
                }));
}
}
