/*
 * Keeps the session record on disk and the flag that says an export is running. A save is written
 * on the calling thread, except during an export, when it goes to one writer thread that holds
 * only the newest waiting record. Direct saves, reads and deletion first wait for that thread, so
 * they never overlap its writes. m_mutex guards m_pending, m_writing and m_stopping.
 */
#include "AppState.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtDebug>

#include <atomic>

namespace {
// One value for the whole class, shared by every instance.
std::atomic<bool> exportingFlag{false};

void writeRecord(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failure
    // before that keeps the old record.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qInfo() << "Failed to open session files log. Restart manager behavior will be incorrect.";
        qWarning().noquote() << "Session file could not be opened:" << file.errorString();
        return;
    }
    // Check the write and the flush here: a failed flush inside commit()
    // would otherwise still replace the previous file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // After cancelWriting(), commit() discards the temporary file instead of replacing the
        // record.
        file.cancelWriting();
        file.commit();
        qWarning().noquote() << "Session file could not be written, keeping the previous one:" << file.errorString();
        return;
    }
    if (!file.commit()) {
        qWarning().noquote() << "Session file could not be written, keeping the previous one:" << file.errorString();
        return;
    }
    qInfo() << "Session files log written.";
}
} // namespace

AppState::AppState(const QString &directory, const QString &fileName, bool checkCrash, QObject *parent)
    : QObject(parent), m_directory(directory), m_fileName(fileName)
{
    // A record that deleteStateFile() did not remove counts as a crash. The test must come before
    // this instance writes its own.
    m_justCrashed = checkCrash && QFile::exists(filePath());
}

AppState::~AppState()
{
    waitForWrites();
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the writer cannot miss the wake-up between testing its condition
        // and going to sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

QString AppState::filePath() const
{
    return m_directory + QLatin1Char('/') + m_fileName;
}

bool AppState::isExporting() const
{
    return exportingFlag.load();
}

void AppState::setIsExporting(bool exporting)
{
    // exchange() sets and compares in one step, so of two threads setting the same new value only
    // one emits.
    if (exportingFlag.exchange(exporting) == exporting)
        return;
    emit isExportingChanged();
}

void AppState::saveStateToFile(const QString &jsonState)
{
    saveRecord(jsonState.toUtf8());
}

void AppState::saveRecord(const QByteArray &record)
{
    // The size only: the logger drops debug lines, and the whole record
    // formatted for one would cost the calling (GUI) thread for nothing.
    qDebug() << "Saving state to file:" << record.size() << "bytes";
    QByteArray bytes = record;
    // Only the bytes before the first NUL are kept: a NUL at index 4 of 10 bytes leaves 4.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (exportingFlag.load()) {
        writeLater(std::move(bytes));
        return;
    }
    // A record deferred during an export may still be waiting; without this it could land after,
    // and replace, this newer one.
    waitForWrites();
    writeRecord(filePath(), bytes);
}

void AppState::writeLater(QByteArray bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // Replaces a record not yet taken: if B and then C arrive while A is being written, B is
        // dropped.
        m_pending = std::move(bytes);
        if (!m_writer.joinable())
            m_writer = std::thread([this] { writeLoop(); });
    }
    m_wake.notify_one();
}

void AppState::waitForWrites()
{
    std::unique_lock lock(m_mutex);
    // m_pending alone is not enough: writeLoop() empties it before the write starts.
    m_written.wait(lock, [this] { return !m_pending && !m_writing; });
}

void AppState::writeLoop()
{
    const QString path = filePath();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        // Reached only when stopping; a waiting record is written before the thread ends.
        if (!m_pending)
            return;
        const QByteArray bytes = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        // Released during the disk write, so writeLater() can queue a record without waiting for
        // it.
        lock.unlock();
        writeRecord(path, bytes);
        lock.lock();
        m_writing = false;
        if (!m_pending)
            m_written.notify_all();
    }
}

QVariantMap AppState::readStateFromFile()
{
    waitForWrites();
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qInfo() << "Failed to load last session file log. Will not reopen previous session.";
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Malformed JSON or a top-level array gives an empty map, as a missing file does.
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void AppState::deleteStateFile()
{
    // Otherwise a deferred write could create the file again after its removal.
    waitForWrites();
    QFile::remove(filePath());
}
