#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

// Secrets (the developer web-service key, the account token) live in the
// operating system's credential store, never in the plain settings file.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual std::optional<QString> read(const QString &key) = 0;
    [[nodiscard]] virtual bool write(const QString &key, const QString &value) = 0;
    [[nodiscard]] virtual bool remove(const QString &key) = 0;

    // The process-wide store: the desktop's Secret Service unless replaced.
    static SecretStore &instance();
    // Replaces the process-wide store (tests use an in-memory one).
    static void setInstance(std::unique_ptr<SecretStore> store);

    // Moves every listed key still found in the plain settings into the
    // store and removes it from the plain settings once it is stored.
    static void migrateFromSettings(QSettings &settings, const QStringList &keys, SecretStore &store);
};

// The desktop's Secret Service through QtKeychain. Without one (no session
// bus, as on a build machine) nothing is stored and reads find nothing;
// there is no plain-text fallback.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString &service);
    std::optional<QString> read(const QString &key) override;
    [[nodiscard]] bool write(const QString &key, const QString &value) override;
    [[nodiscard]] bool remove(const QString &key) override;

private:
    QString m_service;
};

class MemorySecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &key) override;
    [[nodiscard]] bool write(const QString &key, const QString &value) override;
    [[nodiscard]] bool remove(const QString &key) override;

private:
    QHash<QString, QString> m_values;
};

// The keys that hold secrets in the settings store.
inline const QStringList secretSettingKeys = {QStringLiteral("developerCode"), QStringLiteral("token")};
