/*
 * Turns an image into a small 8-bit JPEG in the cache folder. Both writers end in writeThumbnail,
 * which shrinks the pixels, encodes them into a temporary file and renames that to the name
 * pathFor computes. An empty path stands for failure at any step.
 */
#include "ThumbnailCache.h"

#include "ImageCodec.h"
#include "RawDecoder.h"
#include "TImageUtils.h"

#include <opencv2/imgproc.hpp>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

namespace ThumbnailCache {

namespace {

cv::Mat toThumbnail(const cv::Mat &src)
{
    cv::Mat img = src;
    if (img.channels() == 4)
        cv::cvtColor(img, img, cv::COLOR_RGBA2RGB);
    // A 6000 x 4000 image gets 320 / 6000, so 320 x 213. The cap of 1.0 keeps small images at
    // their size, and the floor of 1 pixel below saves very thin ones: 10000 x 10 would otherwise
    // round to height 0.
    const double scale = std::min(1.0, double(Side) / std::max(img.cols, img.rows));
    cv::Mat small;
    if (scale < 1.0)
        cv::resize(img, small, cv::Size(std::max(1, int(img.cols * scale + 0.5)), std::max(1, int(img.rows * scale + 0.5))),
                   0, 0, cv::INTER_AREA);
    else
        small = img;
    if (small.depth() != CV_8U) {
        cv::Mat eight;
        // Full scale must land on 255: 65535 / 257 = 255 for 16 bits, 1.0 * 255 for float.
        small.convertTo(eight, CV_8U, small.depth() == CV_16U ? 1.0 / 257.0 : 255.0);
        small = eight;
    }
    return small;
}

[[nodiscard]] QString writeThumbnail(const QString &sourcePath, const cv::Mat &pixels)
{
    if (pixels.empty())
        return {};
    const QString target = pathFor(sourcePath);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {};
    // Lies beside the target so that the rename stays within one file system. Readers then see a
    // whole thumbnail or none; on an early return the destructor removes the file.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX.part"));
    temp.setAutoRemove(true);
    if (!temp.open())
        return {};
    temp.close();
    ImageCodec::WriteSettings settings;
    settings.format = QStringLiteral("jpg");
    settings.options.insert(QStringLiteral("Compression"), QStringLiteral("jpeg:85"));
    const QString error = ImageCodec::writeFile(ImageData(toThumbnail(pixels)), temp.fileName(), settings);
    if (!error.isEmpty())
        return {};
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    temp.setAutoRemove(false);
    return target;
}

} // namespace

QString folder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/thumbnails");
}

QString pathFor(const QString &sourcePath)
{
    const QFileInfo info(sourcePath);
    // Symbolic links are not resolved, so a file reached by two paths has two thumbnails.
    const QByteArray key = info.absoluteFilePath().toUtf8() + '|' + QByteArray::number(info.size()) + '|'
                         + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    return folder() + QLatin1Char('/') + name + QStringLiteral(".jpg");
}

QString writeFromImage(const QString &sourcePath, const ImageData &image)
{
    if (image.isNull())
        return {};
    return writeThumbnail(sourcePath, image.pixels());
}

QString writeFromFile(const QString &sourcePath)
{
    if (TImageUtils::isRawFile(sourcePath)) {
        const cv::Mat preview = RawDecoder::embeddedPreview(sourcePath);
        // Without a usable preview the raw file goes through the general reader below.
        if (!preview.empty())
            return writeThumbnail(sourcePath, preview);
    }
    const ImageCodec::ReadResult read = ImageCodec::readFile(sourcePath);
    if (!read.error.isEmpty() || read.image.isNull())
        return {};
    return writeThumbnail(sourcePath, read.image.pixels());
}

} // namespace ThumbnailCache
