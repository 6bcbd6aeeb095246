#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the update list for newer versions, downloads the installer of the
// version the user chose and checks it. The list's address is a build
// setting (VORNE_UPDATE_LIST_URL), which the environment variable of the
// same name overrides (a file:// list in the tests); without an address a
// manual check fails and an automatic one does nothing.
//
// The list is a JSON array of records (or an object holding it under
// "updates"): "version", "is_compatible", "inapp_installer_url",
// "inapp_installer_sha256". Only records of a version newer than the running
// one are kept. An installer is trusted only when the SHA-256 of the file
// equals its record's hash (64 hexadecimal digits; a record without one never
// verifies); installUpdate() shows a trusted installer in the file manager
// and runs nothing.
class TUpdateChecker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cname MEMBER m_cname NOTIFY identityChanged)
    Q_PROPERTY(QString webApiKey MEMBER m_webApiKey NOTIFY identityChanged)
    Q_PROPERTY(QString version MEMBER m_version NOTIFY identityChanged)
    Q_PROPERTY(bool isAlpha MEMBER m_isAlpha NOTIFY identityChanged)
    Q_PROPERTY(bool isZidi MEMBER m_isZidi NOTIFY identityChanged)
    Q_PROPERTY(bool isDev MEMBER m_isDev NOTIFY identityChanged)
    Q_PROPERTY(QString logDir MEMBER m_logDir NOTIFY identityChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY identityChanged)
    Q_PROPERTY(QUrl listUrl READ listUrl WRITE setListUrl NOTIFY listUrlChanged)
    Q_PROPERTY(QVariantList updateVersions READ updateVersions NOTIFY updateVersionsChanged)
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable NOTIFY updateVersionsChanged)
    Q_PROPERTY(bool checkingForUpdates READ checkingForUpdates NOTIFY checkingForUpdatesChanged)

public:
    using Revealer = std::function<void(const QString &path)>;

    explicit TUpdateChecker(QObject *parent = nullptr);
    ~TUpdateChecker() override;

    QUrl listUrl() const { return m_listUrl; }
    void setListUrl(const QUrl &url);
    QVariantList updateVersions() const { return m_updates; }
    bool isUpdateAvailable() const;
    bool checkingForUpdates() const;

    // Where a downloaded installer is written: the cache folder, under the
    // file name of its address (where the engine's installer hash looks).
    static QString installerPath(const QString &url);
    // A hash text as the records must carry it: 64 hexadecimal digits.
    static bool isSha256Text(const QString &text);
    // The SHA-256 of a file as lower-case hexadecimal, "" when unreadable.
    static QString fileSha256(const QString &path);
    // The addresses the checker reads from: https, file, and http only to
    // this computer.
    static bool isAllowedAddress(const QUrl &url);

    // Replaces how a trusted installer is shown (tests).
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

    Q_INVOKABLE void checkForUpdates(bool manual);
    // Downloads the installer of the record with this address; a record
    // without a valid hash fails at once.
    Q_INVOKABLE void startUpdate(const QString &url);
    Q_INVOKABLE void cancelUpdate();
    // The installer already at hand for this address was found to carry the
    // expected hash: checked again here before it is trusted.
    Q_INVOKABLE void installerVerified(const QString &url);
    // Shows the trusted installer in the file manager; false without one.
    Q_INVOKABLE bool installUpdate();
    // The path of the trusted installer, "" when there is none.
    Q_INVOKABLE QString verifiedInstaller() const { return m_verifiedPath; }

signals:
    void updateAvailable(bool manual);
    void noUpdateAvailable(bool manual);
    void checkFailed(bool manual);
    // Amounts in MiB.
    void updateDownloadProgressChanged(int read, int total);
    void updateCancelled();
    void installerWritten();
    void installFailed();
    void installerRevealed(const QString &path);
    void identityChanged();
    void listUrlChanged();
    void updateVersionsChanged();
    void checkingForUpdatesChanged();

private:
    QVariantMap recordFor(const QString &url) const;
    // Trusts the file at path when it carries the record's hash.
    bool trust(const QString &path, const QVariantMap &record);
    void finishCheck(QNetworkReply *reply, bool manual);
    void fail();

    QString m_cname;
    QString m_webApiKey;
    QString m_version;
    bool m_isAlpha = false;
    bool m_isZidi = false;
    bool m_isDev = false;
    QString m_logDir;
    QString m_email;
    QUrl m_listUrl;
    QVariantList m_updates;
    QString m_verifiedPath;
    QString m_verifiedHash;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_checkReply;
    QPointer<QNetworkReply> m_download;
    QFile *m_partFile = nullptr;
    QVariantMap m_downloadRecord;
    Revealer m_revealer;
};
