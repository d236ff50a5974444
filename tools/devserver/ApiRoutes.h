#pragma once

namespace httplib {
class Server;
}

namespace devserver {
class Accounts;
class Catalogue;
class PlacedOrders;
class TestControls;

// The service API under /api/: accounts and sessions, the catalogue, delivery windows,
// discount codes and checkout (accepted orders go to `orders`). Answers are JSON; failures
// carry the service's error body.
void addApiRoutes(httplib::Server &server, Accounts &accounts, Catalogue &catalogue, PlacedOrders &orders,
                  TestControls &controls);
// Answers every request no other route took with a not-found error body.
void addNotFoundRoutes(httplib::Server &server, const char *serverName, TestControls &controls);
}
