// savorlane-devserver: the development counterpart of the Savorlane service. The API runs
// over HTTPS and the content over HTTP, both on 127.0.0.1, until SIGTERM or SIGINT.
#include "Accounts.h"
#include "ApiRoutes.h"
#include "Catalogue.h"
#include "Certificates.h"
#include "ContentRoutes.h"
#include "ControlRoutes.h"
#include "OAuthProvider.h"
#include "OAuthRoutes.h"
#include "Options.h"
#include "PlacedOrders.h"
#include "Replies.h"
#include "TestControls.h"

#include <QFile>

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <thread>

using namespace devserver;

namespace {
const char host[] = "127.0.0.1";
// Held calls and slow answers each keep a worker busy; the controls must still get through.
constexpr std::size_t workersPerServer = 32;
// Short, so idle connections do not delay a stop by long.
constexpr time_t keepAliveSeconds = 2;

// A folder without a catalogue document serves an empty catalogue, so the service also runs
// before any sample catalogue exists; a document that cannot be read is an error.
bool loadCatalogue(const std::filesystem::path &folder, Catalogue &catalogue)
{
    QFile file(catalogueFile(folder));
    if (!file.exists()) {
        std::fprintf(stderr, "savorlane-devserver: no catalogue in %s; serving an empty one\n", folder.c_str());
        return true;
    }
    QString problem;
    if (file.open(QIODevice::ReadOnly) && catalogue.load(file.readAll(), &problem))
        return true;
    std::fprintf(stderr, "savorlane-devserver: cannot read %s: %s\n", qPrintable(file.fileName()),
                 qPrintable(problem.isEmpty() ? file.errorString() : problem));
    return false;
}

void configure(httplib::Server &server, const char *name, const Options &options)
{
    server.new_task_queue = [] { return new httplib::ThreadPool(workersPerServer); };
    // The library's default adds SO_REUSEPORT, which lets a second service share a busy port
    // and take some of its connections; a busy port must be an error instead.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_keep_alive_timeout(keepAliveSeconds);
    server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr) {
        replyError(response, {500, QStringLiteral("InternalError"), QStringLiteral("The service failed.")});
    });
    if (options.quiet)
        return;
    server.set_logger([name](const httplib::Request &request, const httplib::Response &response) {
        std::fprintf(stderr, "%s %s %s %d\n", name, request.method.c_str(), request.path.c_str(), response.status);
    });
}

int bindTo(httplib::Server &server, int port)
{
    if (port == 0)
        return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}
}

int main(int argc, char **argv)
{
    Options defaults;
    defaults.catalogue = SAVORLANE_SOURCE_DIR "/data";
    defaults.certificates = SAVORLANE_DEVCERTS_DIR;
    const ParsedOptions parsed = parseOptions(argc, argv, defaults);
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const Options &options = *parsed.options;
    if (const auto problem = ensureCertificates(options.certificates, SAVORLANE_SOURCE_DIR "/scripts/make-dev-certs")) {
        std::fprintf(stderr, "savorlane-devserver: %s\n", problem->c_str());
        return 1;
    }
    Catalogue catalogue;
    if (!loadCatalogue(options.catalogue, catalogue))
        return 1;

    // The stop signals are taken by sigwait() below; blocking them before any thread starts
    // keeps every worker from receiving one. A client hanging up must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const CertificateFiles certificates = certificateFiles(options.certificates);
    httplib::SSLServer api(certificates.certificate.c_str(), certificates.key.c_str());
    httplib::Server content;
    if (!api.is_valid()) {
        std::fprintf(stderr, "savorlane-devserver: cannot use the certificate in %s\n", options.certificates.c_str());
        return 1;
    }
    configure(api, "api", options);
    configure(content, "content", options);

    TestControls controls(options.testControls);
    OAuthProvider provider;
    Accounts accounts([&provider](const QString &token) { return provider.accountOfToken(token); });
    PlacedOrders orders;
    if (controls.enabled()) {
        addControlRoutes(api, controls, catalogue, orders, provider);
        addControlRoutes(content, controls, catalogue, orders, provider);
    }
    addApiRoutes(api, accounts, catalogue, orders, controls);
    addOAuthRoutes(api, provider, controls);
    addContentRoutes(content, options.catalogue / "content", controls);
    addNotFoundRoutes(api, "api", controls);
    addNotFoundRoutes(content, "content", controls);

    const int apiPort = bindTo(api, options.apiPort);
    const int contentPort = bindTo(content, options.contentPort);
    if (apiPort < 0 || contentPort < 0) {
        std::fprintf(stderr, "savorlane-devserver: cannot listen on %s port %d\n", host,
                     apiPort < 0 ? options.apiPort : options.contentPort);
        return 1;
    }
    std::thread apiThread([&api] { api.listen_after_bind(); });
    std::thread contentThread([&content] { content.listen_after_bind(); });
    std::printf("api https://%s:%d/api/\ncontent http://%s:%d/content/\n", host, apiPort, host, contentPort);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    controls.stop();
    api.stop();
    content.stop();
    apiThread.join();
    contentThread.join();
    return 0;
}
