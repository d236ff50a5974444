#pragma once

#include <QString>

#include <atomic>
#include <optional>

// Keeps bearer credentials (the session identifier) out of the settings store: in the
// desktop's credential store through QtKeychain when one answers, otherwise in an owner-only
// file in the preferences folder. Values never reach a log.
class KTSecretStore
{
public:
    enum class Backend { Keychain, File };

    // Chooses the backend once: the credential store when a session bus is set, else the file.
    KTSecretStore();
    // A credential store that fails (no backend, no answer) switches this store to the file.
    explicit KTSecretStore(Backend backend);

    Backend backend() const;
    // The owner-only file used by the file backend.
    static QString filePath();
    // The credential store's service name; distinct per data root so test runs never share entries.
    static QString serviceName();

    // Nothing when the key is absent or the store cannot be read.
    std::optional<QString> read(const QString &key) const;
    // False when the value could not be stored.
    bool write(const QString &key, const QString &value);
    // True when the key is no longer stored, including when it never was.
    bool remove(const QString &key);

private:
    void fallBackToFile(const QString &reason) const;

    mutable std::atomic<Backend> chosen;
};
