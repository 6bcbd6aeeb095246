#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The session-file object: reads, writes and deletes the session state file
// in the log folder, tells whether the previous run crashed while a session
// was saved, and holds the application-wide "an export is running" flag.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cannot create AppState from QML")
    Q_PROPERTY(bool isExporting READ isExporting WRITE setIsExporting NOTIFY isExportingChanged)
    Q_PROPERTY(bool justCrashed READ justCrashed CONSTANT)

public:
    AppState(const QString &directory, const QString &fileName, bool checkCrash, QObject *parent = nullptr);
    // Waits for a record still being written.
    ~AppState() override;

    bool isExporting() const;
    void setIsExporting(bool exporting);
    bool justCrashed() const { return m_justCrashed; }
    QString filePath() const;

    // Replaces the file's content atomically: on failure the previous file
    // stays as it was. While an export runs, the record is written on a
    // thread of its own, so that the caller does not wait for the disk; a
    // record not yet written gives way to a newer one. Reads, deletes and
    // writes outside an export first wait for it.
    Q_INVOKABLE void saveStateToFile(const QString &jsonState);
    // The same for a record already in UTF-8 (TControls::sessionRecord).
    Q_INVOKABLE void saveRecord(const QByteArray &record);
    Q_INVOKABLE QVariantMap readStateFromFile();
    Q_INVOKABLE void deleteStateFile();

signals:
    void isExportingChanged();

private:
    void writeLater(QByteArray bytes);
    void waitForWrites();
    void writeLoop();

    QString m_directory;
    QString m_fileName;
    bool m_justCrashed = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::optional<QByteArray> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_writer;
};
