#pragma once

// The one place where a lower layer's hook is given the higher layer that serves it: a
// recipe's files come through the server's download queue, a saved user is sent to the
// service, and signing out drops the social sign-in's flow and token. Runs once, when the
// application state is set up.
namespace KTLayerConnections {
void connect();
}
