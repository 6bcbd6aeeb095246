#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// File facts for the window (its `fileUtils`).
class FileUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit FileUtils(QObject *parent = nullptr);

    // The size of the file in bytes, links followed; 0 for a missing file
    // or a path that is not a regular file. Takes a path or a file URL.
    Q_INVOKABLE static qint64 getFileSize(const QString &path);
};
