/*
 * Keeps finished renders as 16-bit deflated TIFFs named by request id and reads them back as
 * matrices. Writing converts to 16 bits, fills a ".part" file row by row and renames it into place
 * once every row is written; reading accepts just the layouts the writer produces. Trimming works
 * from file sizes and times alone, so the folder itself is the only index.
 */
#include "CloudStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <tiffio.h>

#include <vector>

namespace pixwork {

bool isCloudRequestId(const QString &id)
{
    // fromString also takes other spellings, such as braces or upper case. Requiring the text to
    // equal its own canonical form leaves one file name per id.
    return !id.isEmpty() && !QUuid::fromString(id).isNull()
        && QUuid::fromString(id).toString(QUuid::WithoutBraces) == id;
}

QString cloudFilePath(const QString &folder, const QString &id)
{
    return QDir(folder).filePath(id + QStringLiteral(".tif"));
}

bool writeCloudResult(const QString &path, const cv::Mat &image)
{
    if (image.empty() || (image.channels() != 1 && image.channels() != 3 && image.channels() != 4))
        return false;
    cv::Mat pixels;
    // 257 maps the 8-bit range exactly onto 16 bits: 255 * 257 = 65535. Float input is expected in
    // 0..1; values outside saturate.
    const double k = image.depth() == CV_8U ? 257.0 : image.depth() == CV_16U ? 1.0 : 65535.0;
    image.convertTo(pixels, CV_MAKETYPE(CV_16U, image.channels()), k);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temp = path + QStringLiteral(".part");
    TIFF *tif = TIFFOpen(QFile::encodeName(temp).constData(), "w8");
    if (!tif)
        return false;
    const int cn = pixels.channels();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(pixels.cols));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(pixels.rows));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(cn));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, cn == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
    // Strips of about 64 KiB: 4000 RGB pixels take 24000 bytes a row, so 2 rows. A row wider than
    // that gets a strip of its own.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max(1, 65536 / (pixels.cols * cn * 2))));
    if (cn == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    bool ok = true;
    for (int r = 0; r < pixels.rows && ok; ++r)
        ok = TIFFWriteScanline(tif, pixels.ptr(r), uint32_t(r), 0) >= 0;
    TIFFClose(tif);
    // QFile::rename does not overwrite, so the old result goes first; remove also fails when there
    // was none, hence the exists check.
    if (!ok || !(QFile::remove(path) || !QFile::exists(path)) || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

cv::Mat readCloudResult(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    TIFFSetWarningHandler(nullptr);
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return {};
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, cn = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &cn);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    cv::Mat image;
    // The scanline size must match the matrix row, since libtiff writes that many bytes into it.
    if (bits == 16 && (cn == 1 || cn == 3 || cn == 4) && planar == PLANARCONFIG_CONTIG && width > 0 && height > 0
        && width <= 65535 && height <= 65535 && TIFFScanlineSize64(tif) == tmsize_t(width) * cn * 2) {
        image.create(int(height), int(width), CV_MAKETYPE(CV_16U, cn));
        for (uint32_t r = 0; r < height; ++r) {
            if (TIFFReadScanline(tif, image.ptr(int(r)), r, 0) < 0) {
                // A damaged row discards the whole picture, so callers get an empty matrix instead
                // of a partial one.
                image.release();
                break;
            }
        }
    }
    TIFFClose(tif);
    return image;
}

void trimCloudStore(const QString &folder, qint64 maxBytes, const QString &keep)
{
    QDir dir(folder);
    // Oldest first.
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.tif")}, QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    for (const QFileInfo &f : files) {
        if (total <= maxBytes)
            break;
        // The kept file still counts in the total: with a limit of 100 and a kept file of 120, the
        // others all go.
        if (f.absoluteFilePath() == QFileInfo(keep).absoluteFilePath())
            continue;
        // A file that cannot be removed stays in the total, so the loop moves on to newer ones.
        if (QFile::remove(f.absoluteFilePath())) {
            qInfo() << "[ENGINE] Cloud store full; removed" << f.fileName();
            total -= f.size();
        }
    }
}

} // namespace pixwork
