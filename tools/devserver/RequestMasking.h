#pragma once

#include <QString>

// The request log keeps no secret: the values of "password", "facebook_token",
// "code_verifier", "code", "access_token", "cc_num" and "cc_cvc" are replaced by "***" in JSON bodies (at any
// depth) and in form bodies and queries.
namespace devserver {
QString maskedBody(const std::string &body);
QString maskedQuery(const std::string &query);
}
