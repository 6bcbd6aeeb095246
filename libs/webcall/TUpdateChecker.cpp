/*
 * Fetches the update list, keeps the records newer than m_version, and brings one chosen installer
 * to the cache folder. startUpdate() accepts only an address found in the kept records, so a check
 * must have succeeded before it. The download goes to a ".part" file, is renamed, and is then
 * hashed by trust(), which alone sets m_verifiedPath. installUpdate() hashes that file once more
 * before it shows it. Each reply is compared with the current one when it finishes, so an answer
 * that was replaced or cancelled changes nothing.
 */
#include "TUpdateChecker.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVersionNumber>
#include <QtDebug>

#include "WebcallConfig.h"

namespace {

const QString kUrlKey = QStringLiteral("inapp_installer_url");
const QString kHashKey = QStringLiteral("inapp_installer_sha256");

// Whether `candidate` is a later version than `running`: the numbers first,
// then the letters after them ("1.1.0.2c" follows "1.1.0.2b").
bool isNewer(const QString &candidate, const QString &running)
{
    qsizetype candidateEnd = 0;
    qsizetype runningEnd = 0;
    const QVersionNumber a = QVersionNumber::fromString(candidate, &candidateEnd);
    const QVersionNumber b = QVersionNumber::fromString(running, &runningEnd);
    // A candidate that does not begin with a number never counts as newer. Missing version fields
    // end here too, as they arrive as empty text.
    if (a.isNull())
        return false;
    const int order = QVersionNumber::compare(a, b);
    if (order != 0)
        return order > 0;
    return candidate.mid(candidateEnd) > running.mid(runningEnd);
}

// Asks the desktop's file manager over D-Bus to open the folder with the file selected. The call
// blocks for up to 5 seconds. Without a session bus, or when the answer is an error, just the
// containing folder is opened.
void showInFileManager(const QString &path)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage)
            return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

TUpdateChecker::TUpdateChecker(QObject *parent) : QObject(parent), m_revealer(showInFileManager)
{
    // The environment comes first, and a value of spaces only counts as unset. With both sources
    // blank m_listUrl stays empty, which checkForUpdates() refuses.
    QString address = qEnvironmentVariable("VORNE_UPDATE_LIST_URL").trimmed();
    if (address.isEmpty())
        address = QString::fromUtf8(WebcallConfig::updateListUrl).trimmed();
    if (!address.isEmpty())
        m_listUrl = QUrl(address);
}

// The download is stopped before the part file is touched. m_partFile has no parent object, so one
// still held must be removed and deleted here, or a half-written installer would stay in the cache
// folder.
TUpdateChecker::~TUpdateChecker()
{
    if (m_download)
        m_download->abort();
    if (m_partFile) {
        m_partFile->remove();
        delete m_partFile;
    }
}

void TUpdateChecker::setListUrl(const QUrl &url)
{
    if (m_listUrl == url)
        return;
    m_listUrl = url;
    emit listUrlChanged();
}

// The reply pointer itself is the state, so whoever sets or clears m_checkReply must also emit
// checkingForUpdatesChanged().
bool TUpdateChecker::checkingForUpdates() const
{
    return !m_checkReply.isNull();
}

// Stricter than a non-empty list: newer records that are all marked incompatible give false here,
// although updateAvailable() is still emitted for them.
bool TUpdateChecker::isUpdateAvailable() const
{
    for (const QVariant &record : m_updates) {
        if (record.toMap().value(QStringLiteral("is_compatible")).toBool())
            return true;
    }
    return false;
}

// Only the last part of the address's path is used, so ".../v2/setup.run?x=1" becomes "setup.run"
// in the cache folder. Two addresses with the same file name therefore share one file. An address
// ending in "/" has no file name and gives "".
QString TUpdateChecker::installerPath(const QString &url)
{
    const QString name = QUrl(url).fileName();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (name.isEmpty() || folder.isEmpty())
        return {};
    return QDir(folder).filePath(name);
}

bool TUpdateChecker::isSha256Text(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(text).hasMatch();
}

// The file is read through the hash piece by piece, so a large installer is not loaded whole.
// Callers must treat "" as a failure and not as a hash; a folder gives "" as well.
QString TUpdateChecker::fileSha256(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool TUpdateChecker::isAllowedAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || QHostAddress(url.host()).isLoopback();
}

void TUpdateChecker::checkForUpdates(bool manual)
{
    if (!isAllowedAddress(m_listUrl)) {
        if (!m_listUrl.isEmpty())
            qWarning().noquote() << "Update list address refused:" << m_listUrl.toString();
        // An automatic check stays silent here, as there is nothing the user asked for that
        // failed.
        if (manual)
            emit checkFailed(true);
        return;
    }
    // Aborting finishes the old reply with OperationCanceledError, which finishCheck() drops
    // without a signal about the result, so only the newer check reports one.
    if (m_checkReply)
        m_checkReply->abort();
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_listUrl);
    // Redirects are followed, but not from https to http, which would undo the address check
    // above.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The key is sent over https only; a list read from a file or from this computer over http is
    // asked for without it.
    if (!m_webApiKey.isEmpty() && m_listUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setRawHeader("x-api-key", m_webApiKey.toUtf8());
    QNetworkReply *reply = m_network->get(request);
    m_checkReply = reply;
    emit checkingForUpdatesChanged();
    connect(reply, &QNetworkReply::finished, this, [this, reply, manual] { finishCheck(reply, manual); });
}

// Ends the checking state before it looks at the result, so the state is reset on failure as well.
// Both failures keep the records of the last good check; a readable list replaces them, even with
// an empty one.
void TUpdateChecker::finishCheck(QNetworkReply *reply, bool manual)
{
    reply->deleteLater();
    const bool current = m_checkReply == reply;
    if (current) {
        m_checkReply = nullptr;
        emit checkingForUpdatesChanged();
    }
    if (reply->error() == QNetworkReply::OperationCanceledError || !current)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "Update list unavailable:" << reply->errorString();
        emit checkFailed(manual);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    QJsonArray records;
    if (document.isArray())
        records = document.array();
    else if (document.isObject() && document.object().value(QLatin1String("updates")).isArray())
        records = document.object().value(QLatin1String("updates")).toArray();
    else {
        qWarning() << "Update list unreadable:" << error.errorString();
        emit checkFailed(manual);
        return;
    }
    QVariantList updates;
    // An entry that is not an object becomes an empty one, has no version and is dropped.
    // m_version must be set before the check: with an empty running version, every record whose
    // version begins with a number counts as newer.
    for (const QJsonValue &value : std::as_const(records)) {
        const QJsonObject record = value.toObject();
        if (isNewer(record.value(QLatin1String("version")).toString(), m_version))
            updates.append(record.toVariantMap());
    }
    m_updates = updates;
    emit updateVersionsChanged();
    if (m_updates.isEmpty())
        emit noUpdateAvailable(manual);
    else
        emit updateAvailable(manual);
}

// An empty address never matches; otherwise a record without an installer address would be found
// by it. If two records share an address, the first one wins.
QVariantMap TUpdateChecker::recordFor(const QString &url) const
{
    for (const QVariant &value : m_updates) {
        const QVariantMap record = value.toMap();
        if (!url.isEmpty() && record.value(kUrlKey).toString() == url)
            return record;
    }
    return {};
}

// The record's hash may be in either letter case, but the computed lower-case one is stored, so
// installUpdate() can compare exactly. A refusal leaves the earlier trusted path as it is; the
// callers clear it through fail().
bool TUpdateChecker::trust(const QString &path, const QVariantMap &record)
{
    const QString expected = record.value(kHashKey).toString();
    if (!isSha256Text(expected)) {
        qWarning() << "Update record without a valid installer hash";
        return false;
    }
    const QString actual = fileSha256(path);
    if (actual.isEmpty() || actual.compare(expected, Qt::CaseInsensitive) != 0) {
        qWarning().noquote() << "Installer hash mismatch:" << QFileInfo(path).fileName();
        return false;
    }
    m_verifiedPath = path;
    m_verifiedHash = actual;
    return true;
}

void TUpdateChecker::fail()
{
    m_verifiedPath.clear();
    m_verifiedHash.clear();
    emit installFailed();
}

void TUpdateChecker::startUpdate(const QString &url)
{
    // Any download under way ends first, with its own updateCancelled(), because there is just one
    // part file and one m_download. Clearing the path means no installer is trusted while the new
    // one is being fetched.
    cancelUpdate();
    m_verifiedPath.clear();
    const QVariantMap record = recordFor(url);
    const QString target = installerPath(url);
    // A record without a usable hash is refused before the download, since trust() could not
    // accept the file afterwards.
    if (record.isEmpty() || !isSha256Text(record.value(kHashKey).toString()) || target.isEmpty()
        || !isAllowedAddress(QUrl(url))) {
        qWarning().noquote() << "Installer download refused:" << url;
        fail();
        return;
    }
    // The cache folder may not exist yet, and opening a file does not create it.
    QDir().mkpath(QFileInfo(target).absolutePath());
    m_partFile = new QFile(target + QStringLiteral(".part"));
    if (!m_partFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "Cannot write the installer:" << m_partFile->errorString();
        delete m_partFile;
        m_partFile = nullptr;
        fail();
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_download = reply;
    // A copy is kept because a check that finishes during the download replaces m_updates and may
    // drop this record.
    m_downloadRecord = record;
    constexpr double mib = 1024.0 * 1024.0;
    // Data is written as it arrives, so the installer does not build up in memory. The comparison
    // keeps a replaced reply from writing into the next download's part file.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (m_download == reply && m_partFile)
            m_partFile->write(reply->readAll());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 read, qint64 total) {
        // Whole MiB, rounded down: 5767168 bytes are 5.5 MiB and are reported as 5. An unknown
        // total arrives as -1 and is reported as 0.
        if (m_download == reply)
            emit updateDownloadProgressChanged(int(read / mib), int(std::max<qint64>(total, 0) / mib));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, target] {
        reply->deleteLater();
        if (m_download != reply)
            return;
        // Both members are cleared before any signal goes out, so a listener that calls
        // startUpdate() at once finds no download under way and a free m_partFile.
        m_download = nullptr;
        QFile *part = m_partFile;
        m_partFile = nullptr;
        // Takes what is left in the reply since the last readyRead. The file counts as written
        // only if the reply has no error and the buffered data can be flushed.
        part->write(reply->readAll());
        const bool written = reply->error() == QNetworkReply::NoError && part->flush();
        part->close();
        if (!written) {
            qWarning().noquote() << "Installer download failed:" << reply->errorString();
            part->remove();
            delete part;
            fail();
            return;
        }
        // QFile::rename() does not overwrite, so an installer from an earlier run has to go first.
        QFile::remove(target);
        const bool renamed = part->rename(target);
        if (!renamed)
            part->remove();
        delete part;
        // The hash is taken from the file under its final name, the same one installUpdate() will
        // show. A file that fails the check is deleted below and does not stay in the cache.
        if (renamed && trust(target, m_downloadRecord)) {
            emit installerWritten();
            return;
        }
        QFile::remove(target);
        fail();
    });
}

void TUpdateChecker::cancelUpdate()
{
    if (!m_download)
        return;
    QNetworkReply *reply = m_download;
    // Cleared before abort(), because the finished handler then sees a reply that is no longer
    // current and returns. Otherwise it would report the cancel as installFailed(). The part file
    // is thus left for this method to remove.
    m_download = nullptr;
    reply->abort();
    if (m_partFile) {
        m_partFile->remove();
        delete m_partFile;
        m_partFile = nullptr;
    }
    emit updateCancelled();
}

// Takes the path from the address and the hash from the kept record, so the caller's word is not
// enough. On failure the file stays on disk, unlike after a failed download.
void TUpdateChecker::installerVerified(const QString &url)
{
    const QVariantMap record = recordFor(url);
    const QString path = installerPath(url);
    if (!record.isEmpty() && !path.isEmpty() && trust(path, record)) {
        emit installerWritten();
        return;
    }
    fail();
}

bool TUpdateChecker::installUpdate()
{
    // The file must still be the one that was checked.
    if (m_verifiedPath.isEmpty() || fileSha256(m_verifiedPath) != m_verifiedHash) {
        qInfo() << "No verified installer to show";
        return false;
    }
    qInfo().noquote() << "Showing the installer:" << m_verifiedPath;
    // An empty revealer is allowed: nothing is shown then, but the signal is still emitted and the
    // result is true.
    if (m_revealer)
        m_revealer(m_verifiedPath);
    emit installerRevealed(m_verifiedPath);
    return true;
}
