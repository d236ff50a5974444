#pragma once

#include <QString>

// The request log keeps no secret: the values of "password", "facebook_token",
// "code_verifier", "code" and "access_token" are replaced by "***" in JSON bodies (at any
// depth) and in form bodies and queries.
namespace devserver {
QString maskedBody(const std::string &body);
QString maskedQuery(const std::string &query);
}
