#include "ImageCodec.h"

#include "CheckedFile.h"
#include "DngWriter.h"
#include "FileChecks.h"
#include "FileNames.h"
#include "HeicWriter.h"
#include "JpegDecoder.h"
#include "PixelMemory.h"
#include "RawDecoder.h"
#include "TImageUtils.h"
#include "TiffFile.h"

#include <libheif/heif.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/tiffutils.h>
#include <webp/mux.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ImageCodec {

namespace {

std::atomic<qint64> pixelLimit{qint64(MaxSide) * MaxSide};

std::string nativePath(const QString &path)
{
    return FileNames::encode(path).toStdString();
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text).trimmed();
}

// ---- metadata -------------------------------------------------------------

QVariant toVariant(const OIIO::ParamValue &p)
{
    const OIIO::TypeDesc t = p.type();
    const int n = p.nvalues() * int(t.aggregate) * std::max(1, t.arraylen > 0 ? t.arraylen : 1);
    if (t == OIIO::TypeString)
        return QString::fromUtf8(p.get_ustring().c_str());
    if (t == OIIO::TypeRational || (t.basetype == OIIO::TypeDesc::INT32 && t.aggregate == OIIO::TypeDesc::VEC2
                                    && t.vecsemantics == OIIO::TypeDesc::RATIONAL)) {
        const int *v = static_cast<const int *>(p.data());
        return v[1] == 0 ? QVariant(0.0) : QVariant(double(v[0]) / double(v[1]));
    }
    if (t.basetype == OIIO::TypeDesc::STRING)
        return QString::fromUtf8(p.get_string().c_str());
    if (n <= 0 || n > 16)
        return {}; // blobs (maker notes, raw EXIF) are left out
    auto value = [&](int i) -> QVariant {
        switch (t.basetype) {
        case OIIO::TypeDesc::UINT8: return int(static_cast<const uint8_t *>(p.data())[i]);
        case OIIO::TypeDesc::INT8: return int(static_cast<const int8_t *>(p.data())[i]);
        case OIIO::TypeDesc::UINT16: return int(static_cast<const uint16_t *>(p.data())[i]);
        case OIIO::TypeDesc::INT16: return int(static_cast<const int16_t *>(p.data())[i]);
        case OIIO::TypeDesc::UINT32: return qint64(static_cast<const uint32_t *>(p.data())[i]);
        case OIIO::TypeDesc::INT32: return int(static_cast<const int32_t *>(p.data())[i]);
        case OIIO::TypeDesc::FLOAT: return double(static_cast<const float *>(p.data())[i]);
        case OIIO::TypeDesc::DOUBLE: return static_cast<const double *>(p.data())[i];
        default: return {};
        }
    };
    if (n == 1)
        return value(0);
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list.append(value(i));
    return list;
}

bool isFileStructureAttribute(const QString &name)
{
    static const QStringList exact{
        "ICCProfile", "Orientation", "XResolution", "YResolution", "ResolutionUnit", "PixelAspectRatio",
        "compression", "Compression", "planarconfig", "Exif:PixelXDimension", "Exif:PixelYDimension",
        "EXIF:PixelXDimension", "EXIF:PixelYDimension", "Software", "DocumentName",
    };
    static const QStringList prefixes{"oiio:", "tiff:", "jpeg:", "png:", "heif:", "webp:", "bmp:", "raw:",
                                      "dng:", "exif:", "thumbnail_"};
    if (exact.contains(name))
        return true;
    for (const QString &prefix : prefixes) {
        // "exif:" in lower case is the raw EXIF blob, "Exif:" is a tag
        if (name.startsWith(prefix, prefix == QLatin1String("exif:") ? Qt::CaseSensitive : Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QVariantMap readMetadata(const OIIO::ImageSpec &spec)
{
    QVariantMap metadata;
    for (const OIIO::ParamValue &p : spec.extra_attribs) {
        const QString name = QString::fromUtf8(p.name().c_str());
        if (name.startsWith(QLatin1String("ICCProfile")) || name.startsWith(QLatin1String("oiio:")))
            continue;
        const QVariant value = toVariant(p);
        if (value.isValid())
            metadata.insert(canonicalMetadataName(name), value);
    }
    return metadata;
}

// Writer name of a metadata entry: the inverse of canonicalMetadataName.
// Camera tags the image library names without a prefix.
const QStringList &plainCameraTags()
{
    static const QStringList tags{"Make", "Model", "ExposureTime", "FNumber"};
    return tags;
}

QString oiioName(const QString &name)
{
    if (name.startsWith(QLatin1String("EXIF:")) && plainCameraTags().contains(name.mid(5)))
        return name.mid(5);
    if (name.startsWith(QLatin1String("EXIF:")))
        return QStringLiteral("Exif:") + name.mid(5);
    return name;
}

void setAttribute(OIIO::ImageSpec &spec, const QString &name, const QVariant &value)
{
    const std::string key = name.toStdString();
    switch (value.typeId()) {
    case QMetaType::Bool: spec.attribute(key, int(value.toBool())); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: spec.attribute(key, int(value.toLongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: spec.attribute(key, float(value.toDouble())); break;
    case QMetaType::QString:
    case QMetaType::QByteArray: spec.attribute(key, value.toString().toStdString()); break;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (list.isEmpty() || list.size() > 16)
            break;
        bool allInts = true;
        for (const QVariant &v : list)
            allInts = allInts && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong);
        if (allInts) {
            std::vector<int> ints;
            for (const QVariant &v : list)
                ints.push_back(v.toInt());
            spec.attribute(key, OIIO::TypeDesc(OIIO::TypeDesc::INT32, int(ints.size())), ints.data());
        } else {
            std::vector<float> floats;
            for (const QVariant &v : list)
                floats.push_back(v.toFloat());
            spec.attribute(key, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, int(floats.size())), floats.data());
        }
        break;
    }
    default:
        if (value.canConvert<QString>())
            spec.attribute(key, value.toString().toStdString());
        break;
    }
}

// Whether an encoder can be given `value`: some encoders (IPTC among them)
// cannot store an entry without a value, and a number that is not finite
// has no rational form.
bool hasEncodableValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    case QMetaType::Double:
    case QMetaType::Float: return std::isfinite(value.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return !list.isEmpty() && std::all_of(list.cbegin(), list.cend(), hasEncodableValue);
    }
    default: break;
    }
    if (!value.canConvert<QString>())
        return false;
    // Text ends at its first NUL character once it is written.
    const QString text = value.toString();
    const qsizetype end = text.indexOf(QChar(0));
    return (end < 0 ? text.size() : end) > 0;
}

// The metadata entries every writer may be given: those without a value are
// left out, with a warning.
QVariantMap encodableMetadata(const QVariantMap &metadata)
{
    QVariantMap kept = metadata;
    for (auto it = kept.begin(); it != kept.end();) {
        if (hasEncodableValue(it.value())) {
            ++it;
            continue;
        }
        qWarning() << "Leaving out the metadata entry" << it.key() << "of the saved image: it has no value";
        it = kept.erase(it);
    }
    return kept;
}

// A JPEG keeps its EXIF, XMP and IPTC blocks in marker segments of at most
// 64 KiB each; the encoder gives up the whole process on a longer one. The
// longest texts are left out until every block fits.
void fitJpegMetadata(OIIO::ImageSpec &spec, const QVariantMap &metadata)
{
    constexpr size_t segmentLimit = 65000; // below 65533, for the blocks' own headers
    for (;;) {
        std::vector<char> exif;
        std::vector<char> iptc;
        OIIO::encode_exif(spec, exif);
        OIIO::encode_iptc_iim(spec, iptc);
        const std::string xmp = OIIO::encode_xmp(spec, true);
        if (exif.size() <= segmentLimit && iptc.size() <= segmentLimit && xmp.size() <= segmentLimit)
            return;
        const OIIO::ParamValue *longest = nullptr;
        size_t longestSize = 0;
        for (const OIIO::ParamValue &p : spec.extra_attribs) {
            if (p.type() != OIIO::TypeString || !metadata.contains(canonicalMetadataName(QString::fromUtf8(p.name().c_str()))))
                continue;
            const size_t size = p.get_ustring().size();
            if (size > longestSize) {
                longest = &p;
                longestSize = size;
            }
        }
        if (!longest)
            return;
        const std::string name = longest->name().string();
        qWarning() << "Leaving out the metadata entry" << canonicalMetadataName(QString::fromStdString(name))
                   << "of the saved image: it is too long for the format";
        spec.erase_attribute(name);
    }
}

// ---- pixels ---------------------------------------------------------------

int cvDepthFor(OIIO::TypeDesc format)
{
    switch (format.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8: return CV_8U;
    case OIIO::TypeDesc::HALF:
    case OIIO::TypeDesc::FLOAT:
    case OIIO::TypeDesc::DOUBLE: return CV_32F;
    default: return CV_16U;
    }
}

OIIO::TypeDesc oiioTypeFor(int cvDepth)
{
    switch (cvDepth) {
    case CV_8U: return OIIO::TypeDesc::UINT8;
    case CV_16U: return OIIO::TypeDesc::UINT16;
    default: return OIIO::TypeDesc::FLOAT;
    }
}

// Turns pixels stored with EXIF orientation `orientation` upright.
cv::Mat applyOrientation(const cv::Mat &src, int orientation)
{
    cv::Mat dst;
    switch (orientation) {
    case 2: cv::flip(src, dst, 1); return dst;
    case 3: cv::rotate(src, dst, cv::ROTATE_180); return dst;
    case 4: cv::flip(src, dst, 0); return dst;
    case 5: cv::transpose(src, dst); return dst;
    case 6: cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE); return dst;
    case 7: {
        cv::Mat t;
        cv::transpose(src, t);
        cv::rotate(t, dst, cv::ROTATE_180);
        return dst;
    }
    case 8: cv::rotate(src, dst, cv::ROTATE_90_COUNTERCLOCKWISE); return dst;
    default: return src;
    }
}

// Grey + alpha becomes RGBA; more than four channels keep the first three.
cv::Mat normaliseChannels(const cv::Mat &src)
{
    const int n = src.channels();
    if (n == 1 || n == 3 || n == 4)
        return src;
    std::vector<cv::Mat> planes;
    cv::split(src, planes);
    if (n == 2)
        return [&] {
            cv::Mat out;
            cv::merge(std::vector<cv::Mat>{planes[0], planes[0], planes[0], planes[1]}, out);
            return out;
        }();
    cv::Mat out;
    cv::merge(std::vector<cv::Mat>{planes[0], planes[1], planes[2]}, out);
    return out;
}

ImageData::ResolutionUnit unitFromText(const std::string &unit)
{
    if (OIIO::Strutil::iequals(unit, "cm") || OIIO::Strutil::iequals(unit, "centimeter"))
        return ImageData::Centimeters;
    if (OIIO::Strutil::iequals(unit, "in") || OIIO::Strutil::iequals(unit, "inch"))
        return ImageData::Inches;
    return ImageData::Pixels;
}

bool tooLarge(int width, int height)
{
    return width > MaxSide || height > MaxSide || qint64(width) * height > pixelLimit.load();
}

QString tooLargeText(int width, int height)
{
    return QStringLiteral("The image is too large (%1 × %2 pixels). Images may be at most %3 pixels on each side.")
        .arg(width)
        .arg(height)
        .arg(MaxSide);
}

QString tooMuchMemoryText(int width, int height)
{
    return QStringLiteral("There is not enough memory to open the image (%1 × %2 pixels).").arg(width).arg(height);
}

// Why an image of the size and decode memory its header declares is refused;
// empty when it may be decoded.
QString refusalOf(int width, int height, qint64 decodeBytes)
{
    if (tooLarge(width, height))
        return tooLargeText(width, height);
    if (decodeBytes > decodeMemoryLimit())
        return tooMuchMemoryText(width, height);
    return {};
}

bool startsAsJpeg(const QString &path)
{
    QFile file;
    return FileNames::openForReading(file, path) && file.read(3) == QByteArrayView("\xFF\xD8\xFF", 3);
}

// The size of a HEIF file's primary image, from its boxes: the image
// library decodes the image when it opens the file.
struct HeifHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    int channels = 0;
    int bytesPerSample = 1;
};

HeifHeader readHeifHeader(const QString &path)
{
    HeifHeader header;
    QFile file;
    if (!FileNames::openForReading(file, path))
        return header;
    const QByteArray start = file.read(64);
    file.close();
    if (heif_check_filetype(reinterpret_cast<const uint8_t *>(start.constData()), int(start.size())) == heif_filetype_no)
        return header;
    std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    if (heif_context_read_from_file(context.get(), nativePath(path).c_str(), nullptr).code != heif_error_Ok)
        return header;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok || !handle)
        return header;
    header.valid = true;
    header.width = heif_image_handle_get_width(handle);
    header.height = heif_image_handle_get_height(handle);
    header.channels = heif_image_handle_has_alpha_channel(handle) ? 4 : 3;
    header.bytesPerSample = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
    heif_image_handle_release(handle);
    return header;
}

// Peak memory of a HEIF decode: the decoder's frame, the library's image
// and the matrix.
qint64 heifDecodeBytes(const HeifHeader &header)
{
    const qint64 area = qint64(header.width) * header.height;
    return area * header.bytesPerSample * (2 + 2 * qint64(header.channels));
}

int exifOrientation(const QByteArray &exif)
{
    if (exif.isEmpty())
        return 1;
    OIIO::ImageSpec tags;
    if (!OIIO::decode_exif(OIIO::string_view(exif.constData(), size_t(exif.size())), tags))
        return 1;
    const int orientation = tags.get_int_attribute("Orientation", 1);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// Peak memory of a JPEG decode: the matrix, the band a turn goes through or
// the turned copy, the coefficients of a progressive file, and for the files
// the image library decodes its own copy of the image.
qint64 jpegDecodeBytes(const JpegDecoder::Header &header, int orientation)
{
    const qint64 pixels = qint64(header.width) * header.height * std::min(header.components, 4);
    qint64 bytes = pixels + header.coefficientBytes;
    if (!header.direct)
        bytes += pixels;
    if (header.direct && (orientation == 3 || orientation == 6 || orientation == 8))
        bytes += qint64(JpegDecoder::BandRows) * header.width * header.components;
    else if (orientation != 1)
        bytes += pixels;
    return bytes;
}

// Peak memory of a decode through the image library: the matrix, the
// library's own copy when it converts or decodes the whole image first, and
// the copies a turn or a change of channels makes.
qint64 oiioDecodeBytes(const OIIO::ImageSpec &spec, const std::string &format, int orientation)
{
    const qint64 area = qint64(spec.width) * spec.height;
    const int channels = std::min(spec.nchannels, 4);
    const int depth = cvDepthFor(spec.format);
    const qint64 pixels = area * channels * qint64(CV_ELEM_SIZE1(depth));
    qint64 bytes = pixels;
    const bool native = oiioTypeFor(depth) == spec.format && spec.channelformats.empty() && channels == spec.nchannels;
    if (!native || format == "webp" || format == "heif")
        bytes += area * spec.nchannels * qint64(spec.format.size());
    if (spec.nchannels == 2 || spec.nchannels > 4)
        bytes += 2 * area * 4 * qint64(CV_ELEM_SIZE1(depth));
    if (orientation != 1)
        bytes += pixels;
    return bytes;
}

// The JPEG decoder fills a cut-off file with grey and only warns: a complete
// file has an end-of-image marker after its last scan. (0xFF 0xD9 cannot
// occur inside entropy-coded data, where every 0xFF is followed by 0x00 or
// a restart marker.)
bool jpegComplete(const QString &path)
{
    QFile file;
    if (!FileNames::openForReading(file, path))
        return false;
    const uchar *data = file.map(0, file.size());
    if (!data)
        return true; // cannot tell
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), file.size());
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    return lastScan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), lastScan) > lastScan;
}

// The image library reads no chunk of a WebP beside the pixels, so the
// orientation is taken from the file's EXIF chunk; 1 without one.
int webpOrientation(const QString &path)
{
    QFile file;
    if (!FileNames::openForReading(file, path))
        return 1;
    const uchar *data = file.map(0, file.size());
    if (!data)
        return 1;
    const WebPData bytes{data, size_t(file.size())};
    WebPMux *mux = WebPMuxCreate(&bytes, 0);
    if (!mux)
        return 1;
    int orientation = 1;
    WebPData exif{nullptr, 0};
    if (WebPMuxGetChunk(mux, "EXIF", &exif) == WEBP_MUX_OK && exif.size > 0) {
        OIIO::ImageSpec tags;
        if (OIIO::decode_exif(OIIO::string_view(reinterpret_cast<const char *>(exif.bytes), exif.size), tags))
            orientation = tags.get_int_attribute("Orientation", 1);
    }
    WebPMuxDelete(mux);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

ReadResult readWithOiio(const QString &path, const ReadOptions &options)
{
    ReadResult result;
    // The image library takes a colour profile's sizes and a BMP's
    // compression as they are, and reads outside its buffers when they lie.
    if (!FileChecks::profileIsSound(path) || !FileChecks::bmpCompressionIsSound(path)) {
        qInfo() << "Image reader found a damaged header in" << path;
        result.error = QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    // The image library starts the JPEG decoder when it opens a file (for a
    // progressive one that allocates the whole image's coefficients and
    // decodes every scan) and decodes a HEIF image whole: for these the size
    // is checked from the file's own header first.
    const JpegDecoder::Header jpegHeader = startsAsJpeg(path) ? JpegDecoder::readHeader(path) : JpegDecoder::Header{};
    const int jpegOrientation = jpegHeader.valid ? exifOrientation(jpegHeader.exif) : 1;
    const qint64 jpegBytes = jpegHeader.valid ? jpegDecodeBytes(jpegHeader, jpegOrientation) : 0;
    if (jpegHeader.valid) {
        result.error = refusalOf(jpegHeader.width, jpegHeader.height, jpegBytes);
        if (!result.error.isEmpty())
            return result;
        // A header that claims far more blocks than the file can hold: the
        // rest is missing, and decoding it would only fill memory with grey.
        if (FileNames::Info(path).size() < jpegHeader.leastBytes) {
            qInfo() << "Image reader found a JPEG too short for its size in" << path;
            result.error = QStringLiteral("The file is damaged or incomplete.");
            return result;
        }
    } else if (const HeifHeader heif = readHeifHeader(path); heif.valid) {
        result.error = refusalOf(heif.width, heif.height, heifDecodeBytes(heif));
        if (!result.error.isEmpty())
            return result;
    }
    // Straight (unassociated) alpha, as the file stores it.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto input = OIIO::ImageInput::open(nativePath(path), &config);
    if (!input) {
        const QString detail = fromStd(OIIO::geterror());
        qInfo() << "Image reader could not open" << path << detail;
        if (!TImageUtils::isSupportedFile(path) && !detail.contains(QLatin1String("Premature"), Qt::CaseInsensitive))
            result.error = QStringLiteral("The file format is not supported.");
        else
            result.error = QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    const OIIO::ImageSpec spec = input->spec();
    const std::string format = input->format_name();
    // Ordinary JPEGs are decoded directly, and that decoder notices the end
    // of a cut-off file itself.
    const bool directJpeg = format == "jpeg" && cvDepthFor(spec.format) == CV_8U
                         && (spec.nchannels == 1 || spec.nchannels == 3);
    if ((format == "jpeg" && !directJpeg && !jpegComplete(path)) || (format == "tiff" && TiffFile::isTruncated(path))) {
        result.error = QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    if (spec.width <= 0 || spec.height <= 0 || spec.depth != 1 || spec.nchannels <= 0 || spec.nchannels > 64) {
        result.error = spec.width <= 0 || spec.height <= 0 ? QStringLiteral("The image has no pixels.")
                                                           : QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    const int orientation = format == "webp" ? webpOrientation(path) : spec.get_int_attribute("Orientation", 1);
    const qint64 decodeBytes = format == "jpeg" && jpegHeader.valid ? jpegBytes : oiioDecodeBytes(spec, format, orientation);
    result.error = refusalOf(spec.width, spec.height, decodeBytes);
    if (!result.error.isEmpty())
        return result;
    if (options.cancelled && options.cancelled()) {
        result.cancelled = true;
        return result;
    }

    const int channels = std::min(spec.nchannels, 4);
    const int depth = cvDepthFor(spec.format);
    cv::Mat pixels;
    bool alreadyUpright = false;
    if (directJpeg) {
        // The common case, decoded straight into the matrix.
        input->close();
        input.reset();
        // The decoder's own buffers get what the check above allowed beside the pixels.
        const qint64 pixelBytes = qint64(spec.width) * spec.height * channels;
        JpegDecoder::Result jpeg = JpegDecoder::decode(path, spec.width, spec.height, options.cancelled,
                                                       spec.get_int_attribute("Orientation", 1),
                                                       std::max<qint64>(1, decodeMemoryLimit() - pixelBytes));
        switch (jpeg.status) {
        case JpegDecoder::Result::Decoded:
            pixels = jpeg.pixels;
            alreadyUpright = jpeg.upright;
            break;
        case JpegDecoder::Result::Cancelled: result.cancelled = true; return result;
        case JpegDecoder::Result::NoMemory:
            result.error = QStringLiteral("There is not enough memory to open the image.");
            return result;
        case JpegDecoder::Result::Damaged:
            qInfo() << "Image reader failed on" << path << jpeg.detail;
            result.error = QStringLiteral("The file is damaged or incomplete.");
            return result;
        case JpegDecoder::Result::Unsupported:
            input = OIIO::ImageInput::open(nativePath(path), &config);
            if (!input || !jpegComplete(path)) {
                OIIO::geterror();
                result.error = QStringLiteral("The file is damaged or incomplete.");
                return result;
            }
            break;
        }
    }
    if (pixels.empty()) {
        try {
            pixels.create(spec.height, spec.width, CV_MAKETYPE(depth, channels));
        } catch (const cv::Exception &) {
            result.error = QStringLiteral("There is not enough memory to open the image.");
            return result;
        }
        // Asked for its own sample type, the image library decodes straight
        // into the matrix; asked for any type by name it converts through a
        // temporary copy of the whole image, even when the types are equal.
        const OIIO::TypeDesc wanted = oiioTypeFor(depth);
        const bool native = wanted == spec.format && spec.channelformats.empty() && channels == spec.nchannels;
        const bool ok = input->read_image(0, 0, 0, channels, native ? OIIO::TypeUnknown : wanted, pixels.data);
        const std::string readError = input->geterror();
        if (!ok || !readError.empty()) {
            qInfo() << "Image reader failed on" << path << fromStd(readError);
            result.error = QStringLiteral("The file is damaged or incomplete.");
            return result;
        }
        input->close();
    }

    pixels = normaliseChannels(pixels);
    if (!alreadyUpright)
        pixels = applyOrientation(pixels, orientation);

    QVariantMap metadata = readMetadata(spec);
    if (format == "tiff") {
        // The image library reads few of a TIFF's EXIF tags.
        const QVariantMap exif = TiffFile::readExifDirectory(path);
        for (auto it = exif.cbegin(); it != exif.cend(); ++it) {
            if (!metadata.contains(it.key()))
                metadata.insert(it.key(), it.value());
        }
    }
    metadata.insert(QStringLiteral("Orientation"), 1);

    QByteArray icc;
    if (const OIIO::ParamValue *p = spec.find_attribute("ICCProfile")) {
        if (p->type().basetype == OIIO::TypeDesc::UINT8)
            icc = QByteArray(static_cast<const char *>(p->data()), int(p->type().size()) * p->nvalues());
    }

    if (icc.isEmpty() && format == "heif")
        icc = HeicWriter::readProfile(path);

    const float xres = spec.get_float_attribute("XResolution", 0.f);
    const float yres = spec.get_float_attribute("YResolution", xres);
    ImageData::ResolutionUnit unit = unitFromText(spec.get_string_attribute("ResolutionUnit", "in"));
    QPointF resolution;
    if (xres > 0 && unit != ImageData::Pixels)
        resolution = QPointF(xres, yres > 0 ? yres : xres);
    else
        unit = ImageData::Inches;
    if (orientation >= 5)
        resolution = QPointF(resolution.y(), resolution.x());

    const int bits = spec.get_int_attribute("oiio:BitsPerSample", int(spec.format.size() * 8));
    result.image = ImageData(pixels)
                       .withMetadata(metadata)
                       .withIccProfile(icc)
                       .withResolution(resolution, unit)
                       .withOriginalFormat(bits, spec.nchannels);
    return result;
}

// ---- writing --------------------------------------------------------------

QString oiioFormatName(const QString &format)
{
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg") || format == QLatin1String("jpe"))
        return QStringLiteral("jpeg");
    if (format == QLatin1String("tif") || format == QLatin1String("tiff"))
        return QStringLiteral("tiff");
    if (format == QLatin1String("heic") || format == QLatin1String("heif"))
        return QStringLiteral("heif");
    if (format == QLatin1String("png") || format == QLatin1String("webp") || format == QLatin1String("bmp"))
        return format;
    return {};
}

bool isEightBitOnly(const QString &oiioFormat)
{
    return oiioFormat == QLatin1String("jpeg") || oiioFormat == QLatin1String("heif")
        || oiioFormat == QLatin1String("webp") || oiioFormat == QLatin1String("bmp");
}

cv::Mat convertDepth(const cv::Mat &src, int depth)
{
    if (src.depth() == depth)
        return src;
    double scale = 1.0;
    const auto range = [](int d) { return d == CV_8U ? 255.0 : d == CV_16U ? 65535.0 : 1.0; };
    scale = range(depth) / range(src.depth());
    cv::Mat dst;
    src.convertTo(dst, depth, scale);
    return dst;
}

struct ProgressBridge {
    const Progress *progress = nullptr;
    bool cancelled = false;
    static bool callback(void *opaque, float done)
    {
        auto *self = static_cast<ProgressBridge *>(opaque);
        if (self->progress && *self->progress && (*self->progress)(double(done)))
            self->cancelled = true;
        return self->cancelled;
    }
};

// The WebP encoder writes pixels only: the colour profile and the EXIF
// data are added as chunks of the finished file.
[[nodiscard]] bool addWebpChunks(QByteArray &bytes, const QByteArray &icc, const OIIO::ImageSpec &spec)
{
    std::vector<char> exif;
    OIIO::encode_exif(spec, exif);
    const WebPData bitstream{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    WebPMux *mux = WebPMuxCreate(&bitstream, 0);
    if (!mux)
        return false;
    bool ok = true;
    if (!icc.isEmpty()) {
        const WebPData chunk{reinterpret_cast<const uint8_t *>(icc.constData()), size_t(icc.size())};
        ok = WebPMuxSetChunk(mux, "ICCP", &chunk, 1) == WEBP_MUX_OK;
    }
    if (ok && !exif.empty()) {
        const WebPData chunk{reinterpret_cast<const uint8_t *>(exif.data()), exif.size()};
        ok = WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK;
    }
    WebPData assembled{nullptr, 0};
    ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char *>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return ok;
}

// The WebP encoder writes pixels only: the colour profile and the EXIF
// data are added as chunks of the finished file.
[[nodiscard]] QString addWebpChunks(const QString &path, const QByteArray &icc, const OIIO::ImageSpec &spec)
{
    QFile in;
    if (!FileNames::openForReading(in, path))
        return QStringLiteral("The file could not be written completely.");
    QByteArray bytes = in.readAll();
    in.close();
    if (!addWebpChunks(bytes, icc, spec))
        return QStringLiteral("The image could not be encoded.");
    CheckedFile out;
    bool written = out.open(path);
    written = written && out.write(bytes.constData(), size_t(bytes.size())) == size_t(bytes.size());
    written = out.finish() && written;
    return written ? QString() : out.errorText();
}

quint32 littleEndian32(const uchar *bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// Reads `size` bytes at `offset`; false when the file holds fewer.
[[nodiscard]] bool readAt(int fd, uchar *buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

QString canonicalMetadataName(const QString &name)
{
    if (plainCameraTags().contains(name))
        return QStringLiteral("EXIF:") + name;
    if (name.startsWith(QLatin1String("Exif:")))
        return QStringLiteral("EXIF:") + name.mid(5);
    return name;
}

void setMaxPixels(qint64 pixels)
{
    pixelLimit = pixels > 0 ? pixels : qint64(MaxSide) * MaxSide;
}

qint64 maxPixels()
{
    return pixelLimit;
}

qint64 decodeMemoryLimit()
{
    return PixelMemory::usableBytes() / 2;
}

HeaderInfo readHeader(const QString &path)
{
    HeaderInfo header;
    // Only a plain file is opened: a pipe would wait for a writer.
    if (!FileNames::Info(path).isFile())
        return header;
    try {
        if (TImageUtils::isRawFile(path)) {
            const RawDecoder::Header raw = RawDecoder::readHeader(path);
            if (!raw.valid)
                return header;
            header.width = raw.width;
            header.height = raw.height;
            header.decodeBytes = raw.decodeBytes;
        } else if (startsAsJpeg(path)) {
            const JpegDecoder::Header jpeg = JpegDecoder::readHeader(path);
            if (!jpeg.valid)
                return header;
            header.width = jpeg.width;
            header.height = jpeg.height;
            header.decodeBytes = jpegDecodeBytes(jpeg, exifOrientation(jpeg.exif));
        } else if (const HeifHeader heif = readHeifHeader(path); heif.valid) {
            header.width = heif.width;
            header.height = heif.height;
            header.decodeBytes = heifDecodeBytes(heif);
        } else {
            OIIO::ImageSpec config;
            config.attribute("oiio:UnassociatedAlpha", 1);
            auto input = OIIO::ImageInput::open(nativePath(path), &config);
            if (!input) {
                OIIO::geterror(); // clear the library's pending message
                return header;
            }
            const OIIO::ImageSpec &spec = input->spec();
            const std::string format = input->format_name();
            if (spec.width <= 0 || spec.height <= 0 || spec.depth != 1 || spec.nchannels <= 0 || spec.nchannels > 64)
                return header;
            header.width = spec.width;
            header.height = spec.height;
            const int orientation = format == "webp" ? webpOrientation(path) : spec.get_int_attribute("Orientation", 1);
            header.decodeBytes = oiioDecodeBytes(spec, format, orientation);
            input->close();
        }
    } catch (const std::exception &) {
        return {};
    }
    header.error = refusalOf(header.width, header.height, header.decodeBytes);
    return header;
}

ReadResult readFile(const QString &path, const ReadOptions &options)
{
    ReadResult result;
    const FileNames::Info info(path);
    if (path.isEmpty() || !info.exists()) {
        result.error = QStringLiteral("The file does not exist.");
        return result;
    }
    if (!info.isFile()) {
        result.error = QStringLiteral("This is not an image file.");
        return result;
    }
    if (!info.isReadable()) {
        result.error = QStringLiteral("The file cannot be read: permission denied.");
        return result;
    }
    if (info.size() == 0) {
        result.error = QStringLiteral("The file is empty.");
        return result;
    }

    try {
        if (TImageUtils::isRawFile(path)) {
            RawDecoder::Result raw = RawDecoder::decode(
                path, {options.linearRaw, options.cancelled, pixelLimit.load(), MaxSide, decodeMemoryLimit()});
            result.isRaw = true;
            result.image = raw.image;
            result.error = raw.error;
            result.cancelled = raw.cancelled;
            result.canOpenInRawPipeline = raw.hasSensorData;
            return result;
        }
        return readWithOiio(path, options);
    } catch (const std::bad_alloc &) {
        result = {};
        result.error = QStringLiteral("There is not enough memory to open the image.");
    } catch (const std::exception &e) {
        qWarning() << "Image reader failed on" << path << e.what();
        result = {};
        result.error = QStringLiteral("The file is damaged or incomplete.");
    }
    return result;
}

bool canWriteFormat(const QString &format)
{
    return format == QLatin1String("dng") || !oiioFormatName(format).isEmpty();
}

int outputBitDepth(const ImageData &image, const QString &format, const QVariantMap &options)
{
    const QString oiioFormat = oiioFormatName(format);
    if (format == QLatin1String("dng"))
        return 16;
    if (isEightBitOnly(oiioFormat))
        return 8;
    const int requested = options.value(QStringLiteral("oiio:BitsPerSample")).toInt();
    if (requested == 8 || requested == 16)
        return requested;
    if (requested == 32 && oiioFormat == QLatin1String("tiff"))
        return 32;
    // Preserve: the bit depth of the source file, at least that of the pixels
    // when the source is unknown.
    int source = image.originalBitDepth() > 0 ? image.originalBitDepth() : image.bitsPerSample();
    if (source > 16 && oiioFormat == QLatin1String("tiff") && image.depth() == CV_32F)
        return 32;
    return source <= 8 ? 8 : 16;
}

namespace {

// Writes the file `path`, or into `memory` when that is given (only for the
// formats whose encoder writes through a proxy).
[[nodiscard]] QString writeImage(const ImageData &image, const QString &path, QByteArray *memory,
                                 const WriteSettings &settings, const Progress &progress, bool *wasCancelled)
{
    if (wasCancelled)
        *wasCancelled = false;
    if (image.isNull())
        return QStringLiteral("There is no image to save.");
    if (image.width() > MaxSide || image.height() > MaxSide)
        return tooLargeText(image.width(), image.height());
    const QVariantMap metadata = encodableMetadata(settings.metadata);

    if (settings.format == QLatin1String("dng")) {
        DngWriter::Settings dng;
        dng.compressed = settings.options.value(QStringLiteral("compressed")).toString() == QLatin1String("1");
        dng.metadata = metadata;
        dng.resolution = settings.resolution;
        dng.resolutionUnit = settings.resolutionUnit;
        return DngWriter::write(image, path, dng, progress, wasCancelled);
    }

    const QString oiioFormat = oiioFormatName(settings.format);
    if (oiioFormat.isEmpty())
        return QStringLiteral("Saving as \"%1\" is not supported.").arg(settings.format);

    auto out = OIIO::ImageOutput::create(oiioFormat.toStdString());
    if (!out) {
        OIIO::geterror();
        return QStringLiteral("Saving as \"%1\" is not supported.").arg(settings.format);
    }

    cv::Mat pixels = image.pixels();
    if (pixels.channels() == 1 && (oiioFormat == QLatin1String("heif") || oiioFormat == QLatin1String("webp"))) {
        cv::Mat rgb;
        cv::cvtColor(pixels, rgb, cv::COLOR_GRAY2RGB);
        pixels = rgb;
    }
    if (pixels.channels() == 4 && !out->supports("alpha")) {
        cv::Mat rgb;
        cv::cvtColor(pixels, rgb, cv::COLOR_RGBA2RGB);
        pixels = rgb;
    }
    const int bits = outputBitDepth(image, settings.format, settings.options);
    pixels = convertDepth(pixels, bits == 8 ? CV_8U : bits == 16 ? CV_16U : CV_32F);
    if (!pixels.isContinuous())
        pixels = pixels.clone();

    OIIO::ImageSpec spec(pixels.cols, pixels.rows, pixels.channels(), oiioTypeFor(pixels.depth()));
    if (pixels.channels() == 4) {
        spec.alpha_channel = 3;
        spec.attribute("oiio:UnassociatedAlpha", 1); // colours are not premultiplied
    }

    static const QStringList plainTags{"Make", "Model", "ExposureTime", "FNumber", "DateTime", "Artist", "Copyright", "ImageDescription"};
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        const QString name = oiioName(it.key());
        if (isFileStructureAttribute(name))
            continue;
        // The TIFF encoder drops most EXIF tags: they are added afterwards.
        if (oiioFormat == QLatin1String("tiff") && name.startsWith(QLatin1String("Exif:")))
            continue;
        // Namespaced tags (Exif:, GPS:, IPTC:, XMP:...) and the plain TIFF tags
        if (name.contains(QLatin1Char(':')) || plainTags.contains(name))
            setAttribute(spec, name, it.value());
    }
    if (oiioFormat == QLatin1String("jpeg"))
        fitJpegMetadata(spec, metadata);
    spec.attribute("Orientation", 1);
    if (oiioFormat != QLatin1String("tiff")) {
        spec.attribute("Exif:PixelXDimension", pixels.cols);
        spec.attribute("Exif:PixelYDimension", pixels.rows);
    }
    spec.attribute("Software", QCoreApplication::applicationName().isEmpty()
                                   ? std::string("Vorne Didiv Zidi")
                                   : QCoreApplication::applicationName().toStdString());
    if (settings.resolution > 0) {
        spec.attribute("XResolution", float(settings.resolution));
        spec.attribute("YResolution", float(settings.resolution));
        spec.attribute("ResolutionUnit", settings.resolutionUnit == ImageData::Centimeters ? "cm" : "in");
    }
    for (auto it = settings.options.cbegin(); it != settings.options.cend(); ++it) {
        if (it.key() == QLatin1String("oiio:BitsPerSample") || it.key() == QLatin1String("compressed"))
            continue;
        setAttribute(spec, it.key(), it.value());
    }

    if (oiioFormat == QLatin1String("heif")) {
        // libheif directly: the general encoder drops the colour profile.
        std::vector<char> exif;
        OIIO::encode_exif(spec, exif);
        const auto [codec, quality] = spec.decode_compression_metadata("heic", 90);
        Q_UNUSED(codec)
        if (progress && progress(0.0)) {
            if (wasCancelled)
                *wasCancelled = true;
            return QStringLiteral("Saving was cancelled.");
        }
        const QString error = HeicWriter::write(pixels, path, quality, settings.iccProfile, exif);
        if (error.isEmpty() && progress && progress(1.0)) {
            if (wasCancelled)
                *wasCancelled = true;
            return QStringLiteral("Saving was cancelled.");
        }
        return error;
    }

    // The TIFF encoder reads back what it wrote to link its EXIF directory,
    // which an output proxy cannot offer: libtiff writes that file itself,
    // checking every write.
    const bool proxied = out->supports("ioproxy") && oiioFormat != QLatin1String("tiff");
    bool withProfile = !settings.iccProfile.isEmpty();
    qint64 writtenSize = -1; // bytes the encoder handed to the file
    for (;;) {
        if (withProfile) {
            spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(settings.iccProfile.size())),
                           settings.iccProfile.constData());
        } else {
            spec.erase_attribute("ICCProfile");
        }
        CheckedFile file;
        if (proxied) {
            if (memory)
                file.openInMemory();
            else if (!file.open(path))
                return file.errorText();
            out->set_ioproxy(&file);
        }
        errno = 0;
        const std::string target = memory ? "memory." + settings.format.toStdString() : nativePath(path);
        if (!out->open(target, spec)) {
            const int error = errno;
            const QString detail = fromStd(out->geterror());
            file.close();
            if (file.hasError())
                return file.errorText();
            if (withProfile) {
                // Some encoders refuse profiles they find malformed: the
                // pixels matter more than the profile.
                qWarning() << "Saving without the colour profile, the encoder refused it:" << detail;
                withProfile = false;
                out = OIIO::ImageOutput::create(oiioFormat.toStdString());
                continue;
            }
            if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EACCES || error == EROFS)
                return CheckedFile::describe(error);
            return QStringLiteral("Could not create the file: %1").arg(detail);
        }
        ProgressBridge bridge{&progress};
        errno = 0;
        const bool written = out->write_image(spec.format, pixels.data, OIIO::AutoStride, OIIO::AutoStride,
                                              OIIO::AutoStride, &ProgressBridge::callback, &bridge);
        const bool closed = out->close();
        const int error = errno;
        const QString detail = fromStd(out->geterror());
        out.reset();
        if (proxied && !file.finish() && !bridge.cancelled)
            return file.errorText();
        writtenSize = qint64(file.size());
        if (proxied && memory) {
            *memory = file.takeBytes();
            if (written && closed && oiioFormat == QLatin1String("webp")
                && !addWebpChunks(*memory, withProfile ? settings.iccProfile : QByteArray(), spec))
                return QStringLiteral("The image could not be encoded.");
        } else if (!bridge.cancelled && written && closed && oiioFormat == QLatin1String("webp")) {
            const QString error = addWebpChunks(path, withProfile ? settings.iccProfile : QByteArray(), spec);
            if (!error.isEmpty())
                return error;
        }
        if (bridge.cancelled) {
            if (wasCancelled)
                *wasCancelled = true;
            return QStringLiteral("Saving was cancelled.");
        }
        if (!written || !closed) {
            if (error == ENOSPC || error == EDQUOT || error == EFBIG)
                return CheckedFile::describe(error);
            return detail.isEmpty() ? QStringLiteral("The image could not be encoded.") : detail;
        }
        break;
    }

    if (!proxied) {
        // This encoder wrote the file itself: make sure it is complete.
        if (!CheckedFile::syncFile(path))
            return CheckedFile::describe(errno ? errno : EIO);
        bool complete = false;
        if (oiioFormat == QLatin1String("tiff")) {
            const QString exifError = TiffFile::addExifDirectory(path, metadata, pixels.cols, pixels.rows);
            if (!exifError.isEmpty())
                return exifError;
            complete = checkWrittenFile(path, settings.format).isEmpty();
            if (complete && !CheckedFile::syncFile(path))
                return CheckedFile::describe(errno ? errno : EIO);
        } else {
            // The header must read back with the right size, and the file
            // must end as the format ends.
            auto check = OIIO::ImageInput::open(nativePath(path));
            complete = check && check->spec().width == pixels.cols && check->spec().height == pixels.rows
                    && checkWrittenFile(path, settings.format).isEmpty();
            OIIO::geterror();
        }
        if (!complete)
            return QStringLiteral("The file could not be written completely.");
    } else if (!memory) {
        // What lies on the disk is what the encoder wrote, whole. (The WebP
        // file was rewritten with its chunks: its own length field tells.)
        const QString error = checkWrittenFile(path, settings.format,
                                               oiioFormat == QLatin1String("webp") ? -1 : writtenSize);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

} // namespace

QString writeFile(const ImageData &image, const QString &path, const WriteSettings &settings,
                  const Progress &progress, bool *wasCancelled)
{
    return writeImage(image, path, nullptr, settings, progress, wasCancelled);
}

// Whether every directory of a classic TIFF file, and the out-of-line value
// of every entry, lies inside the file: the main chain and the EXIF, GPS and
// sub-image directories it points to. (The image data is checked apart.)
bool tiffEntriesInside(int fd, qint64 size, bool little)
{
    const auto u16 = [little](const uchar *b) { return little ? quint16(b[0] | b[1] << 8) : quint16(b[0] << 8 | b[1]); };
    const auto u32 = [little](const uchar *b) {
        return little ? littleEndian32(b) : quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    };
    static const int typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    uchar word[4];
    if (!readAt(fd, word, 4, 4))
        return false;
    std::vector<quint32> pending{u32(word)};
    std::set<quint32> seen;
    while (!pending.empty() && seen.size() < 64) {
        const quint32 offset = pending.back();
        pending.pop_back();
        if (offset == 0 || !seen.insert(offset).second)
            continue;
        uchar countBytes[2];
        if (qint64(offset) + 2 > size || !readAt(fd, countBytes, 2, off_t(offset)))
            return false;
        const int count = u16(countBytes);
        const qint64 end = qint64(offset) + 2 + 12 * qint64(count) + 4;
        if (end > size)
            return false;
        std::vector<uchar> entries(size_t(12 * count + 4));
        if (!readAt(fd, entries.data(), entries.size(), off_t(offset + 2)))
            return false;
        for (int i = 0; i < count; ++i) {
            const uchar *entry = entries.data() + 12 * i;
            const int tag = u16(entry);
            const int type = u16(entry + 2);
            const qint64 length = qint64(type > 0 && type < 14 ? typeSize[type] : 1) * u32(entry + 4);
            const quint32 value = u32(entry + 8);
            if (length > 4 && qint64(value) + length > size)
                return false;
            // EXIF, GPS and interoperability directories, one level of sub-images
            if ((tag == 34665 || tag == 34853 || tag == 40965 || (tag == 330 && length == 4)) && value != 0)
                pending.push_back(value);
        }
        pending.push_back(u32(entries.data() + 12 * count));
    }
    return true;
}

QString checkWrittenFile(const QString &path, const QString &format, qint64 expectedSize)
{
    const QString incomplete = QStringLiteral("The file could not be written completely.");
    const QString oiioFormat = format == QLatin1String("dng") ? QStringLiteral("tiff") : oiioFormatName(format);
    const int fd = ::open(FileNames::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return incomplete;
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const qint64 size = statted ? qint64(info.st_size) : -1;
    uchar head[16] = {};
    uchar tail[12] = {};
    const bool read = statted && size >= 16 && readAt(fd, head, sizeof head, 0)
                   && readAt(fd, tail, sizeof tail, off_t(size - qint64(sizeof tail)));
    ::close(fd);
    if (!read || (expectedSize >= 0 && size != expectedSize))
        return incomplete;

    bool complete = false;
    if (oiioFormat == QLatin1String("jpeg")) {
        complete = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && tail[10] == 0xFF && tail[11] == 0xD9;
    } else if (oiioFormat == QLatin1String("png")) {
        static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        static const uchar end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        complete = std::memcmp(head, signature, sizeof signature) == 0 && std::memcmp(tail, end, sizeof end) == 0;
    } else if (oiioFormat == QLatin1String("webp")) {
        const quint32 riffSize = littleEndian32(head + 4);
        complete = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0
                && qint64(riffSize) + 8 + (riffSize & 1) == size;
    } else if (oiioFormat == QLatin1String("bmp")) {
        complete = head[0] == 'B' && head[1] == 'M' && qint64(littleEndian32(head + 2)) == size;
    } else if (oiioFormat == QLatin1String("tiff")) {
        const bool little = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
        const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
        complete = (little || big) && !TiffFile::isTruncated(path);
        if (complete) {
            TiffFile tiff;
            complete = tiff.open(path, "r");
        }
        if (complete && head[2 + int(big)] == 42) { // classic TIFF
            const int again = ::open(FileNames::encode(path).constData(), O_RDONLY | O_CLOEXEC);
            complete = again >= 0 && tiffEntriesInside(again, size, little);
            if (again >= 0)
                ::close(again);
        }
    }
    return complete ? QString() : incomplete;
}

QString encode(const ImageData &image, const WriteSettings &settings, QByteArray *bytes)
{
    bytes->clear();
    const QString oiioFormat = oiioFormatName(settings.format);
    const bool inMemory = oiioFormat == QLatin1String("jpeg") || oiioFormat == QLatin1String("png")
                       || oiioFormat == QLatin1String("webp") || oiioFormat == QLatin1String("bmp");
    if (inMemory) {
        return writeImage(image, QString(), bytes, settings, {}, nullptr);
    }
    // TIFF, HEIC and DNG are written by libraries that want a file.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("No temporary folder is available.");
    const QString path = dir.filePath(QStringLiteral("encoded.") + settings.format);
    const QString error = writeFile(image, path, settings);
    if (error.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("The image could not be encoded.");
        *bytes = file.readAll();
    }
    return error;
}

cv::Mat applyCropAndRotation(const cv::Mat &image, const QRectF &cropRect, double rotation)
{
    if (image.empty() || !(cropRect.width() >= 1 && cropRect.height() >= 1))
        return image;
    const QRectF bounds = TImageUtils::getBoundingRect(cropRect, rotation);
    const QSizeF size(image.cols, image.rows);

    // Where the whole output image's origin lies in `image`.
    QPointF origin(0, 0);
    const bool isBoundingBox = std::abs(size.width() - bounds.width()) <= 2.0
                            && std::abs(size.height() - bounds.height()) <= 2.0;
    const bool holdsWhole = size.width() >= bounds.right() - 1.0 && size.height() >= bounds.bottom() - 1.0;
    if (isBoundingBox) {
        origin = -bounds.topLeft();
    } else if (!holdsWhole) {
        qWarning() << "Crop rectangle" << cropRect << "does not fit the image" << image.cols << image.rows
                   << "; writing the image uncropped";
        return image;
    }

    const int outW = std::max(1, int(std::lround(cropRect.width())));
    const int outH = std::max(1, int(std::lround(cropRect.height())));
    if (qFuzzyIsNull(rotation)) {
        int x = int(std::lround(cropRect.x() + origin.x()));
        int y = int(std::lround(cropRect.y() + origin.y()));
        x = std::clamp(x, 0, std::max(0, image.cols - 1));
        y = std::clamp(y, 0, std::max(0, image.rows - 1));
        const int w = std::min(outW, image.cols - x);
        const int h = std::min(outH, image.rows - y);
        return image(cv::Rect(x, y, w, h)).clone();
    }

    // Output pixel q (crop coordinates) shows source point
    // centre + R(-rotation) · (q + crop.topLeft - centre), in `image` pixels.
    const QPointF centre = cropRect.center() + origin;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    // Source -> destination, continuous coordinates:
    //   d = R(rotation) · (p - centre) + centre - topLeft
    // and pixel index i has its centre at i + 0.5.
    const QPointF topLeft = cropRect.topLeft() + origin;
    const double cx = centre.x(), cy = centre.y();
    cv::Matx23d m(c, -s, 0, s, c, 0);
    m(0, 2) = -(c * cx - s * cy) + cx - topLeft.x() + (c * 0.5 - s * 0.5) - 0.5;
    m(1, 2) = -(s * cx + c * cy) + cy - topLeft.y() + (s * 0.5 + c * 0.5) - 0.5;
    cv::Mat out;
    cv::warpAffine(image, out, cv::Mat(m), cv::Size(outW, outH), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    return out;
}

} // namespace ImageCodec
