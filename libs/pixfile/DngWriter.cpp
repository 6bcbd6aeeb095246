#include "DngWriter.h"

#include "CheckedFile.h"
#include "LosslessJpeg.h"
#include "TiffFile.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QDateTime>

#include <array>
#include <cerrno>
#include <cmath>
#include <vector>

namespace DngWriter {

namespace {

constexpr uint16_t PhotometricLinearRaw = 34892;
constexpr uint16_t IlluminantD65 = 21;
constexpr uint32_t RowsPerStrip = 64;
constexpr uint32_t TileSide = 256; // tiles of a compressed DNG

double srgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// 16-bit linear RGB from whatever the image holds.
cv::Mat linearRgb16(const ImageData &image)
{
    cv::Mat src = image.pixels();
    if (src.channels() == 1)
        cv::cvtColor(src, src, cv::COLOR_GRAY2RGB);
    else if (src.channels() == 4)
        cv::cvtColor(src, src, cv::COLOR_RGBA2RGB);

    const bool linear = image.isRawLinear();
    cv::Mat out(src.rows, src.cols, CV_16UC3);
    if (src.depth() == CV_8U || src.depth() == CV_16U) {
        const int levels = src.depth() == CV_8U ? 256 : 65536;
        std::vector<uint16_t> lut(static_cast<size_t>(levels));
        for (int i = 0; i < levels; ++i) {
            const double v = double(i) / (levels - 1);
            lut[size_t(i)] = uint16_t(std::lround((linear ? v : srgbToLinear(v)) * 65535.0));
        }
        for (int y = 0; y < src.rows; ++y) {
            uint16_t *dst = out.ptr<uint16_t>(y);
            const int n = src.cols * 3;
            if (src.depth() == CV_8U) {
                const uint8_t *s = src.ptr<uint8_t>(y);
                for (int i = 0; i < n; ++i)
                    dst[i] = lut[s[i]];
            } else {
                const uint16_t *s = src.ptr<uint16_t>(y);
                for (int i = 0; i < n; ++i)
                    dst[i] = lut[s[i]];
            }
        }
        return out;
    }
    cv::Mat f;
    src.convertTo(f, CV_32F);
    for (int y = 0; y < f.rows; ++y) {
        const float *s = f.ptr<float>(y);
        uint16_t *dst = out.ptr<uint16_t>(y);
        for (int i = 0; i < f.cols * 3; ++i) {
            const double v = std::clamp(double(s[i]), 0.0, 1.0);
            dst[i] = uint16_t(std::lround((linear ? v : srgbToLinear(v)) * 65535.0));
        }
    }
    return out;
}

QString metaText(const QVariantMap &m, const char *key)
{
    return m.value(QString::fromLatin1(key)).toString().trimmed();
}

// Sets one tag from a metadata value, following the tag's declared type.
void setTag(TIFF *tiff, const char *name, const QVariant &value)
{
    const TIFFField *field = TIFFFieldWithName(tiff, name);
    if (!field || !value.isValid())
        return;
    const uint32_t tag = TIFFFieldTag(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    const int setSize = TIFFFieldSetGetSize(field);

    if (type == TIFF_ASCII) {
        const QByteArray text = value.toString().toUtf8();
        if (!text.isEmpty())
            TIFFSetField(tiff, tag, text.constData());
        return;
    }
    QVariantList values = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    if (values.isEmpty())
        return;
    const bool rational = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;

    if (TIFFFieldPassCount(field)) {
        const bool wideCount = TIFFFieldReadCount(field) == TIFF_VARIABLE2;
        std::vector<uint16_t> shorts;
        std::vector<uint32_t> longs;
        std::vector<float> floats;
        std::vector<double> doubles;
        void *data = nullptr;
        for (const QVariant &v : values) {
            shorts.push_back(uint16_t(v.toInt()));
            longs.push_back(uint32_t(v.toLongLong()));
            floats.push_back(v.toFloat());
            doubles.push_back(v.toDouble());
        }
        if (rational)
            data = setSize == 8 ? static_cast<void *>(doubles.data()) : static_cast<void *>(floats.data());
        else if (setSize == 2)
            data = shorts.data();
        else if (setSize == 4)
            data = longs.data();
        else
            return;
        if (wideCount)
            TIFFSetField(tiff, tag, uint32_t(values.size()), data);
        else
            TIFFSetField(tiff, tag, int(values.size()), data);
        return;
    }
    const int fixedCount = TIFFFieldReadCount(field);
    if (fixedCount > 1) {
        if (values.size() < fixedCount)
            return;
        std::vector<float> floats;
        std::vector<uint16_t> shorts;
        for (const QVariant &v : values) {
            floats.push_back(v.toFloat());
            shorts.push_back(uint16_t(v.toInt()));
        }
        if (rational && setSize == 4)
            TIFFSetField(tiff, tag, floats.data());
        else if (!rational && setSize == 2)
            TIFFSetField(tiff, tag, shorts.data());
        return;
    }
    const QVariant &v = values.first();
    if (rational)
        setSize == 8 ? TIFFSetField(tiff, tag, v.toDouble()) : TIFFSetField(tiff, tag, double(v.toFloat()));
    else if (setSize == 2)
        TIFFSetField(tiff, tag, int(uint16_t(v.toInt())));
    else if (setSize == 4)
        TIFFSetField(tiff, tag, uint32_t(v.toLongLong()));
}

// EXIF tags copied from the metadata: the reader's name after "EXIF:" and
// libtiff's name of the tag.
struct ExifTag {
    const char *metadata;
    const char *tiff;
};
const ExifTag ExifTags[] = {
    {"ExposureTime", "ExposureTime"}, {"FNumber", "FNumber"}, {"ExposureProgram", "ExposureProgram"},
    {"PhotographicSensitivity", "ISOSpeedRatings"}, {"ISOSpeedRatings", "ISOSpeedRatings"},
    {"DateTimeOriginal", "DateTimeOriginal"}, {"DateTimeDigitized", "DateTimeDigitized"},
    {"ShutterSpeedValue", "ShutterSpeedValue"}, {"ApertureValue", "ApertureValue"},
    {"ExposureBiasValue", "ExposureBiasValue"}, {"MaxApertureValue", "MaxApertureValue"},
    {"MeteringMode", "MeteringMode"}, {"Flash", "Flash"}, {"FocalLength", "FocalLength"},
    {"FocalLengthIn35mmFilm", "FocalLengthIn35mmFilm"}, {"ExposureMode", "ExposureMode"},
    {"WhiteBalance", "WhiteBalance"}, {"LensMake", "LensMake"}, {"LensModel", "LensModel"},
    {"LensSpecification", "LensSpecification"}, {"BodySerialNumber", "BodySerialNumber"},
    {"SubjectDistance", "SubjectDistance"}, {"SceneCaptureType", "SceneCaptureType"},
    {"ColorSpace", "ColorSpace"},
};

bool hasExif(const QVariantMap &metadata)
{
    for (const ExifTag &tag : ExifTags) {
        if (metadata.contains(QStringLiteral("EXIF:") + QLatin1String(tag.metadata)))
            return true;
    }
    return false;
}

QString failure(const TiffFile &file, int error)
{
    if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EACCES)
        return CheckedFile::describe(error);
    return file.lastError().isEmpty() ? QStringLiteral("The DNG file could not be written.")
                                      : QStringLiteral("The DNG file could not be written: %1").arg(file.lastError());
}

} // namespace

QString write(const ImageData &image, const QString &path, const Settings &settings,
              const ImageCodec::Progress &progress, bool *wasCancelled)
{
    if (wasCancelled)
        *wasCancelled = false;
    const cv::Mat pixels = linearRgb16(image);
    const QVariantMap &meta = settings.metadata;

    TiffFile file;
    errno = 0;
    // BigTIFF only when a classic TIFF's 4 GB would not do.
    const bool big = double(pixels.total()) * 6.0 > 3.5e9;
    if (!file.open(path, big ? "w8" : "w"))
        return failure(file, errno);
    TIFF *tiff = file.handle();

    uint64_t exifOffset = 0;
    if (hasExif(meta)) {
        TIFFCreateEXIFDirectory(tiff);
        for (const ExifTag &tag : ExifTags) {
            const QString key = QStringLiteral("EXIF:") + QLatin1String(tag.metadata);
            if (meta.contains(key))
                setTag(tiff, tag.tiff, meta.value(key));
        }
        if (!TIFFWriteCustomDirectory(tiff, &exifOffset))
            return failure(file, errno);
        TIFFFreeDirectory(tiff);
        TIFFCreateDirectory(tiff);
    }

    const uint32_t width = uint32_t(pixels.cols);
    const uint32_t height = uint32_t(pixels.rows);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PhotometricLinearRaw);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Tiles no wider than the image: raw readers expect a full tile row of
    // samples for every image row. Tiny images stay uncompressed.
    const uint32_t tileWidth = std::min<uint32_t>(TileSide, uint32_t(pixels.cols) / 16 * 16);
    const uint32_t tileLength = std::clamp<uint32_t>(uint32_t(pixels.rows) / 16 * 16, 16, TileSide);
    const bool compressed = settings.compressed && tileWidth >= 16;
    if (compressed) {
        // Lossless JPEG tiles, encoded here and written as they are.
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileLength);
    } else {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, RowsPerStrip);
    }
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);

    const QString make = metaText(meta, "EXIF:Make");
    const QString model = metaText(meta, "EXIF:Model");
    const QByteArray makeBytes = make.toUtf8();
    const QByteArray modelBytes = model.toUtf8();
    if (!make.isEmpty())
        TIFFSetField(tiff, TIFFTAG_MAKE, makeBytes.constData());
    if (!model.isEmpty())
        TIFFSetField(tiff, TIFFTAG_MODEL, modelBytes.constData());
    for (const char *tag : {"Artist", "Copyright", "ImageDescription"}) {
        if (meta.contains(QLatin1String(tag)))
            setTag(tiff, tag, meta.value(QLatin1String(tag)));
    }
    const QByteArray software = (QCoreApplication::applicationName().isEmpty()
                                     ? QStringLiteral("Vorne Didiv Zidi")
                                     : QCoreApplication::applicationName())
                                    .toUtf8();
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, software.constData());
    const QByteArray dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
    TIFFSetField(tiff, TIFFTAG_DATETIME, dateTime.constData());
    if (settings.resolution > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(settings.resolution));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(settings.resolution));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                     settings.resolutionUnit == ImageData::Centimeters ? RESUNIT_CENTIMETER : RESUNIT_INCH);
    }

    static const uint8_t dngVersion[4] = {1, 4, 0, 0};
    static const uint8_t dngBackward[4] = {1, 1, 0, 0};
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, dngVersion);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, dngBackward);
    QString unique = metaText(meta, "DNG:UniqueCameraModel");
    if (unique.isEmpty())
        unique = model.startsWith(make) ? model : (make + QLatin1Char(' ') + model).trimmed();
    if (unique.isEmpty())
        unique = QStringLiteral("Linear sRGB");
    const QByteArray uniqueBytes = unique.toUtf8();
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, uniqueBytes.constData());

    // The data are linear sRGB: the colour matrix maps CIE XYZ (D65) to them.
    static const float xyzToSrgb[9] = {3.2404542f, -1.5371385f, -0.4985314f, -0.9692660f, 1.8760108f,
                                       0.0415560f, 0.0556434f,  -0.2040259f, 1.0572252f};
    static const float neutral[3] = {1.f, 1.f, 1.f};
    static const uint32_t whiteLevel[3] = {65535, 65535, 65535};
    static const float blackLevel[3] = {0.f, 0.f, 0.f};
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, xyzToSrgb);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, IlluminantD65);
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 3, whiteLevel);
    TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, 3, blackLevel);
    TIFFSetField(tiff, TIFFTAG_BASELINEEXPOSURE, 0.0);
    if (exifOffset)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);

    auto cancelledAt = [&](double done) {
        if (progress && progress(done)) {
            if (wasCancelled)
                *wasCancelled = true;
            return true;
        }
        return false;
    };
    if (compressed) {
        const uint32_t across = (width + tileWidth - 1) / tileWidth;
        const uint32_t down = (height + tileLength - 1) / tileLength;
        std::vector<uint16_t> tile(size_t(tileWidth) * tileLength * 3);
        for (uint32_t ty = 0; ty < down; ++ty) {
            for (uint32_t tx = 0; tx < across; ++tx) {
                // Edge tiles are filled up by repeating the last row and column.
                for (uint32_t y = 0; y < tileLength; ++y) {
                    const int sy = int(std::min(height - 1, ty * tileLength + y));
                    const uint16_t *src = pixels.ptr<uint16_t>(sy);
                    uint16_t *dst = tile.data() + size_t(y) * tileWidth * 3;
                    for (uint32_t x = 0; x < tileWidth; ++x) {
                        const uint32_t sx = std::min(width - 1, tx * tileWidth + x);
                        std::copy_n(src + size_t(sx) * 3, 3, dst + size_t(x) * 3);
                    }
                }
                const QByteArray encoded = LosslessJpeg::encode(tile.data(), int(tileWidth), int(tileLength), 3, int(tileWidth) * 3);
                errno = 0;
                if (TIFFWriteRawTile(tiff, ty * across + tx, const_cast<char *>(encoded.constData()), encoded.size()) < 0)
                    return failure(file, errno);
            }
            if (cancelledAt(double(ty + 1) / down))
                return QStringLiteral("Saving was cancelled.");
        }
    } else {
        const uint32_t strips = (height + RowsPerStrip - 1) / RowsPerStrip;
        for (uint32_t strip = 0; strip < strips; ++strip) {
            const uint32_t row = strip * RowsPerStrip;
            const uint32_t rows = std::min(RowsPerStrip, height - row);
            const tmsize_t bytes = tmsize_t(rows) * width * 3 * sizeof(uint16_t);
            errno = 0;
            if (TIFFWriteEncodedStrip(tiff, strip, const_cast<uint8_t *>(pixels.ptr<uint8_t>(int(row))), bytes) < 0)
                return failure(file, errno);
            if (cancelledAt(double(strip + 1) / strips))
                return QStringLiteral("Saving was cancelled.");
        }
    }
    errno = 0;
    if (!TIFFWriteDirectory(tiff))
        return failure(file, errno);
    const int error = errno;
    if (!file.close())
        return failure(file, error ? error : errno);
    if (!CheckedFile::syncFile(path))
        return CheckedFile::describe(errno ? errno : EIO);
    return {};
}

QString addExifDirectory(const QString &tiffPath, const QVariantMap &metadata, int width, int height)
{
    TiffFile file;
    errno = 0;
    if (!file.open(tiffPath, "r+"))
        return failure(file, errno);
    TIFF *tiff = file.handle();
    TIFFCreateEXIFDirectory(tiff);
    for (const ExifTag &tag : ExifTags) {
        const QString key = QStringLiteral("EXIF:") + QLatin1String(tag.metadata);
        if (metadata.contains(key))
            setTag(tiff, tag.tiff, metadata.value(key));
    }
    setTag(tiff, "PixelXDimension", width);
    setTag(tiff, "PixelYDimension", height);
    uint64_t offset = 0;
    errno = 0;
    if (!TIFFWriteCustomDirectory(tiff, &offset))
        return failure(file, errno);
    if (!TIFFSetDirectory(tiff, 0))
        return failure(file, errno);
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, offset);
    errno = 0;
    if (!TIFFRewriteDirectory(tiff))
        return failure(file, errno);
    const int error = errno;
    if (!file.close())
        return failure(file, error ? error : errno);
    return {};
}

QVariantMap readExifDirectory(const QString &tiffPath)
{
    QVariantMap result;
    TiffFile file;
    if (!file.open(tiffPath, "r"))
        return result;
    TIFF *tiff = file.handle();
    toff_t offset = 0;
    if (!TIFFGetField(tiff, TIFFTAG_EXIFIFD, &offset) || !TIFFReadEXIFDirectory(tiff, offset))
        return result;
    for (const ExifTag &tag : ExifTags) {
        const TIFFField *field = TIFFFieldWithName(tiff, tag.tiff);
        if (!field)
            continue;
        const uint32_t id = TIFFFieldTag(field);
        const TIFFDataType type = TIFFFieldDataType(field);
        const int setSize = TIFFFieldSetGetSize(field);
        const bool real = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
        auto number = [&](const void *data, int i) -> QVariant {
            if (real)
                return setSize == 8 ? static_cast<const double *>(data)[i] : double(static_cast<const float *>(data)[i]);
            if (setSize == 2)
                return int(static_cast<const uint16_t *>(data)[i]);
            if (setSize == 4)
                return qint64(static_cast<const uint32_t *>(data)[i]);
            return {};
        };
        QVariant value;
        if (type == TIFF_ASCII) {
            const char *text = nullptr;
            if (TIFFGetField(tiff, id, &text) && text)
                value = QString::fromUtf8(text).trimmed();
        } else if (TIFFFieldPassCount(field)) {
            void *data = nullptr;
            uint32_t count = 0;
            bool ok;
            if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
                ok = TIFFGetField(tiff, id, &count, &data);
            } else {
                uint16_t shortCount = 0;
                ok = TIFFGetField(tiff, id, &shortCount, &data);
                count = shortCount;
            }
            if (ok && data && count > 0)
                value = number(data, 0);
        } else if (TIFFFieldReadCount(field) > 1) {
            void *data = nullptr;
            if (TIFFGetField(tiff, id, &data) && data) {
                QVariantList list;
                for (int i = 0; i < TIFFFieldReadCount(field); ++i)
                    list.append(number(data, i));
                value = list;
            }
        } else {
            double storage[2] = {0, 0};
            if (TIFFGetField(tiff, id, storage))
                value = number(storage, 0);
        }
        if (value.isValid() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            result.insert(QStringLiteral("EXIF:") + QLatin1String(tag.metadata), value);
    }
    // one tag under two names above: keep the current one
    result.remove(QStringLiteral("EXIF:ISOSpeedRatings"));
    return result;
}

} // namespace DngWriter
