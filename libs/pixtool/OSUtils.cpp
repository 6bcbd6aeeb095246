#include "OSUtils.h"

#include <QDir>
#include <QStandardPaths>

OSUtils::OSUtils(QObject *parent) : QObject(parent) {}

QString OSUtils::thumbnailTempDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails");
}

void OSUtils::clearThumbnailTempFiles()
{
    QDir dir(thumbnailTempDirectory());
    if (dir.exists())
        dir.removeRecursively();
}
