/*
 * Makes sure a folder holds the authority, certificate and key files, running a script to create
 * them when one is missing and waiting for it to finish.
 */
#include "Certificates.h"

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace devserver {
CertificateFiles certificateFiles(const std::filesystem::path &folder)
{
    return {folder / "ca.pem", folder / "server.pem", folder / "server.key"};
}

// No value means success; otherwise the text says what failed. Existing files are tested for
// presence only, not for content.
std::optional<std::string> ensureCertificates(const std::filesystem::path &folder, const std::filesystem::path &script)
{
    const CertificateFiles files = certificateFiles(folder);
    std::error_code error;
    if (std::filesystem::exists(files.authority, error) && std::filesystem::exists(files.certificate, error)
        && std::filesystem::exists(files.key, error))
        return std::nullopt;

    const std::string scriptText = script.string();
    const std::string folderText = folder.string();
    // posix_spawn wants non-const pointers and a null end mark. The two strings must outlive the
    // call.
    char *const arguments[] = {const_cast<char *>(scriptText.c_str()), const_cast<char *>(folderText.c_str()), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, scriptText.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return "cannot run " + scriptText;
    int status = 0;
    // WEXITSTATUS is meaningful only after WIFEXITED, so a script killed by a signal is caught
    // first.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return scriptText + " could not make certificates in " + folderText;
    return std::nullopt;
}
}
