/*
 * Turns the command line into an Options value, or into a message and an exit code. Parsing starts
 * from the caller's defaults and goes left to right, so a repeated option takes its last value. It
 * stops at the first problem or at --help, and then the result carries no options.
 */
#include "Options.h"

#include <charconv>
#include <string_view>

namespace devserver {
namespace {
const char usage[] = R"(usage: savorlane-devserver [options]
The development service of Savorlane: the API over HTTPS and the content over HTTP,
both on 127.0.0.1. Once ready it prints its two base addresses and runs until SIGTERM/SIGINT.
  --api-port N       API port (default 8443; 0 = any free port)
  --content-port N   content port (default 8080; 0 = any free port)
  --catalogue DIR    catalogue folder: catalogue.json (or catalogue/catalogue.json) and content/
  --certs DIR        ca.pem, server.pem, server.key; made with scripts/make-dev-certs when missing
  --test-controls    enables the /_control/ endpoints
  --quiet            no request log on stderr
)";

std::optional<int> port(std::string_view text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "80x" parses as 80 but stops at the x. "70000" fits an
    // int but fails the range, and empty text fails in from_chars.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return std::nullopt;
    return value;
}

ParsedOptions failure(std::string message)
{
    // Exit code 2 tells a usage error from --help, which returns 0 with the same usage text.
    return {std::nullopt, std::move(message) + "\n" + usage, 2};
}
}

ParsedOptions parseOptions(int argc, const char *const *argv, const Options &defaults)
{
    Options options = defaults;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help")
            return {std::nullopt, usage, 0};
        if (option == "--test-controls") {
            options.testControls = true;
            continue;
        }
        if (option == "--quiet") {
            options.quiet = true;
            continue;
        }
        // The options without a value are handled above, so whatever comes last here lacks one or
        // is unknown; the message covers both.
        if (i + 1 >= argc)
            return failure("savorlane-devserver: " + std::string(option) + " needs a value, or is unknown");
        // Takes the next argument whatever it looks like: "--catalogue --quiet" names a folder
        // "--quiet".
        const std::string_view value = argv[++i];
        if (option == "--api-port" || option == "--content-port") {
            const auto number = port(value);
            if (!number)
                return failure("savorlane-devserver: " + std::string(option) + " takes a port from 0 to 65535");
            (option == "--api-port" ? options.apiPort : options.contentPort) = *number;
        } else if (option == "--catalogue") {
            options.catalogue = value;
        } else if (option == "--certs") {
            options.certificates = value;
        } else {
            return failure("savorlane-devserver: unknown option " + std::string(option));
        }
    }
    return {options, {}, 0};
}
}
