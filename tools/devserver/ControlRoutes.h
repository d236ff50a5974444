#pragma once

namespace httplib {
class Server;
}

namespace devserver {
class Catalogue;
class TestControls;

// The test controls under /_control/ (only with --test-controls): rule, hold, release,
// reset, requests, stats, and recipes and weeks to change the catalogue.
void addControlRoutes(httplib::Server &server, TestControls &controls, Catalogue &catalogue);
}
