#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace devserver {
struct Options {
    int apiPort = 8443;      // 0: any free port
    int contentPort = 8080;  // 0: any free port
    std::filesystem::path catalogue;
    std::filesystem::path certificates;
    bool testControls = false;
    bool quiet = false;
};

struct ParsedOptions {
    std::optional<Options> options;  // nothing when the program should exit at once
    std::string message;             // the usage or the problem, when it should
    int exitCode = 0;
};

// Reads the command line; `defaults` gives the catalogue and certificate folders.
ParsedOptions parseOptions(int argc, const char *const *argv, const Options &defaults);
}
