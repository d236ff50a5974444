#pragma once

#include <QString>

// The proof key of an authorization-code flow: a secret verifier kept by the app and the
// challenge derived from it that travels in the browser's address.
namespace KTPkce {
// `bytes` from the system's secure random source, base64url without padding.
QString randomText(int bytes = 32);
// base64url(SHA-256(verifier)) without padding, the S256 method.
QString challenge(const QString &verifier);
}
