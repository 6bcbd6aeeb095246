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
} // namespace

AppState::AppState(const QString &directory, const QString &fileName, bool checkCrash, QObject *parent)
    : QObject(parent), m_directory(directory), m_fileName(fileName)
{
    m_justCrashed = checkCrash && QFile::exists(filePath());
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
    if (exportingFlag.exchange(exporting) == exporting)
        return;
    emit isExportingChanged();
}

void AppState::saveStateToFile(const QString &jsonState)
{
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qInfo() << "Failed to open session files log. Restart manager behavior will be incorrect.";
        qWarning().noquote() << "Session file could not be opened:" << file.errorString();
        return;
    }
    qDebug() << "Saving state to file:" << jsonState;
    QByteArray bytes = jsonState.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Check the write and the flush here: a failed flush inside commit()
    // would otherwise still replace the previous file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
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

QVariantMap AppState::readStateFromFile()
{
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qInfo() << "Failed to load last session file log. Will not reopen previous session.";
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void AppState::deleteStateFile()
{
    QFile::remove(filePath());
}
