#pragma once

#include <QObject>
#include <QString>

// System information, temporary files and window helpers.
class OSUtils : public QObject
{
    Q_OBJECT
public:
    explicit OSUtils(QObject *parent = nullptr);

    // The folder of the application's temporary thumbnail files.
    static QString thumbnailTempDirectory();
    // Deletes every temporary thumbnail file of the application.
    static void clearThumbnailTempFiles();
};
