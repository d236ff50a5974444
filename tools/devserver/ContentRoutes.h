#pragma once

#include <filesystem>

namespace httplib {
class Server;
}

namespace devserver {
class TestControls;

// Serves the files under `contentRoot` read-only at /content/ (GET and HEAD) with byte
// ranges, entity tags, Last-Modified and If-Range. A path that leaves the folder, through
// ".." or a symbolic link, is not found.
void addContentRoutes(httplib::Server &server, const std::filesystem::path &contentRoot, TestControls &controls);
}
