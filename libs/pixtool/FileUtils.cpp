#include "FileUtils.h"

#include "FileNames.h"
#include "TImageUtils.h"

FileUtils::FileUtils(QObject *parent) : QObject(parent) {}

qint64 FileUtils::getFileSize(const QString &path)
{
    const QString local = TImageUtils::toLocalPath(path);
    if (local.isEmpty())
        return 0;
    const FileNames::Info info(local);
    return info.isFile() ? info.size() : 0;
}
