#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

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

    bool isExporting() const;
    void setIsExporting(bool exporting);
    bool justCrashed() const { return m_justCrashed; }
    QString filePath() const;

    // Replaces the file's content atomically: on failure the previous file
    // stays as it was.
    Q_INVOKABLE void saveStateToFile(const QString &jsonState);
    Q_INVOKABLE QVariantMap readStateFromFile();
    Q_INVOKABLE void deleteStateFile();

signals:
    void isExportingChanged();

private:
    QString m_directory;
    QString m_fileName;
    bool m_justCrashed = false;
};
