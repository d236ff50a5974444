#pragma once

namespace httplib {
class Server;
}

namespace devserver {
class Catalogue;
class OAuthProvider;
class PlacedOrders;
class TestControls;

// The test controls under /_control/ (only with --test-controls): rule, hold, release,
// reset, requests, stats, recipes and weeks to change the catalogue, withdraw to take a
// discount code or delivery window back, orders for the orders placed, and oauth for what the
// identity provider's consent page answers.
void addControlRoutes(httplib::Server &server, TestControls &controls, Catalogue &catalogue, PlacedOrders &orders,
                      OAuthProvider &provider);
}
