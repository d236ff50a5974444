#pragma once

namespace httplib {
class Server;
}

namespace devserver {
class Catalogue;
class OAuthProvider;
class TestControls;

// The test controls under /_control/ (only with --test-controls): rule, hold, release,
// reset, requests, stats, recipes and weeks to change the catalogue, and oauth for what the
// identity provider's consent page answers.
void addControlRoutes(httplib::Server &server, TestControls &controls, Catalogue &catalogue, OAuthProvider &provider);
}
