#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace devserver {
struct CertificateFiles {
    std::filesystem::path authority;    // ca.pem: what clients trust
    std::filesystem::path certificate;  // server.pem
    std::filesystem::path key;          // server.key
};

CertificateFiles certificateFiles(const std::filesystem::path &folder);

// Makes the folder's certificates with `script` (scripts/make-dev-certs) when one is
// missing; the reason when that fails.
std::optional<std::string> ensureCertificates(const std::filesystem::path &folder, const std::filesystem::path &script);
}
