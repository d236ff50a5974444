#pragma once

#include <QString>

#include <optional>

// Keeps bearer credentials (the session identifier) out of the settings store: in the
// desktop's credential store through QtKeychain when one answers, otherwise in an owner-only
// file in the preferences folder. Values never reach a log.
class KTSecretStore
{
public:
    enum class Backend { Keychain, File };

    // Chooses the backend once: the credential store when a session bus answers, else the file.
    KTSecretStore();
    explicit KTSecretStore(Backend backend);

    Backend backend() const;
    // The owner-only file used by the file backend.
    static QString filePath();

    std::optional<QString> read(const QString &key) const;
    bool write(const QString &key, const QString &value);
    bool remove(const QString &key);

private:
    Backend chosen;
};
