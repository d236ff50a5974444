#pragma once

namespace httplib {
class Server;
}

namespace devserver {
class OAuthProvider;
class TestControls;

// The identity provider under /oauth/: the authorization page (GET authorize, answered at
// once as the consent control says) and the code exchange (POST token, a form body).
void addOAuthRoutes(httplib::Server &server, OAuthProvider &provider, TestControls &controls);
}
