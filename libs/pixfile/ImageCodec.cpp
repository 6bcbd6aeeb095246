/*
 * Reads image headers and whole images, writes images to files or memory, and checks written
 * files. Reading goes from the narrowest decoder to the widest: camera raw files to RawDecoder,
 * JPEGs whose markers are fully understood to JpegDecoder, and the rest to the ImageLibrary
 * object, which is fetched only when needed. Size and memory limits are tested against the header
 * before pixels are decoded here, using a process-wide pixel limit that setMaxPixels changes.
 * Writing first drops metadata that cannot be encoded, then picks the DNG writer, the JPEG writer
 * or the library in a similar way. Metadata names are translated on the way in and back again on
 * the way out.
 */
#include "ImageCodec.h"

#include "CheckedFile.h"
#include "CodecParts.h"
#include "DngWriter.h"
#include "ExifBlock.h"
#include "FileChecks.h"
#include "FileNames.h"
#include "HeicWriter.h"
#include "ImageLibrary.h"
#include "JpegDecoder.h"
#include "JpegMetadata.h"
#include "JpegWriter.h"
#include "PixelMemory.h"
#include "RawDecoder.h"
#include "TImageUtils.h"
#include "TiffFile.h"

#include <libheif/heif.h>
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
// Atomic, so that the limit can be changed while another thread reads an image. The cast comes
// before the multiplication so that the product is computed in 64 bits.
std::atomic<qint64> pixelLimit{qint64(MaxSide) * MaxSide};
}

namespace parts {

// A snapshot of both limits. A reader that takes it once judges the whole file by the same
// figures, even if setMaxPixels is called meanwhile.
ImageLibraryLimits currentLimits()
{
    return {pixelLimit.load(), decodeMemoryLimit()};
}

std::string nativePath(const QString &path)
{
    return FileNames::encode(path).toStdString();
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text).trimmed();
}

// ---- metadata -------------------------------------------------------------


bool isFileStructureAttribute(const QString &name)
{
    // These names are compared with their case, which is why both the Exif: and EXIF: spellings of
    // the pixel dimensions are listed. They describe the source file's layout and would be wrong
    // for a newly encoded one.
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


// Camera tags the image library names without a prefix.
const QStringList &plainCameraTags()
{
    // Used by both writerName and canonicalMetadataName, so a tag added here is translated in both
    // directions.
    static const QStringList tags{"Make", "Model", "ExposureTime", "FNumber"};
    return tags;
}



// Writer name of a metadata entry: the inverse of canonicalMetadataName.
QString writerName(const QString &name)
{
    // The plain camera tags must be tested before the general prefix: "EXIF:Make" becomes "Make",
    // while "EXIF:LensModel" falls through and becomes "Exif:LensModel".
    if (name.startsWith(QLatin1String("EXIF:")) && plainCameraTags().contains(name.mid(5)))
        return name.mid(5);
    if (name.startsWith(QLatin1String("EXIF:")))
        return QStringLiteral("Exif:") + name.mid(5);
    return name;
}

// Picks the metadata handed to an encoder, under the names the encoder expects. An entry with
// neither a namespace nor a place among the plain tags is dropped silently.
QList<QPair<QString, QVariant>> writtenAttributes(const QVariantMap &metadata, const QString &oiioFormat)
{
    static const QStringList plainTags{"Make",     "Model",  "ExposureTime", "FNumber",
                                       "DateTime", "Artist", "Copyright",    "ImageDescription"};
    QList<QPair<QString, QVariant>> attributes;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        // The filters below see the translated name. "EXIF:FNumber" has become "FNumber" here, so
        // it passes the TIFF test that stops "Exif:" names.
        const QString name = writerName(it.key());
        if (isFileStructureAttribute(name))
            continue;
        // The TIFF encoder drops most EXIF tags: they are added afterwards.
        if (oiioFormat == QLatin1String("tiff") && name.startsWith(QLatin1String("Exif:")))
            continue;
        // Namespaced tags (Exif:, GPS:, IPTC:, XMP:...) and the plain TIFF tags
        if (name.contains(QLatin1Char(':')) || plainTags.contains(name))
            attributes.append({name, it.value()});
    }
    return attributes;
}

QString softwareName()
{
    return QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Vorne Didiv Zidi")
                                                         : QCoreApplication::applicationName();
}

// Whether an encoder can be given `value`: some encoders (IPTC among them)
// cannot store an entry without a value, and a number that is not finite
// has no rational form.
bool hasEncodableValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Numbers are settled by type before the text test. The zero of an integer or a bool is a
    // value like any other and is kept.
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
        // A list is as good as its worst element: a single NaN, or an empty text inside it,
        // rejects the whole entry. Nested lists are checked by the same function.
        return !list.isEmpty() && std::all_of(list.cbegin(), list.cend(), hasEncodableValue);
    }
    default: break;
    }
    if (!value.canConvert<QString>())
        return false;
    // Text ends at its first NUL character once it is written.
    const QString text = value.toString();
    // Only the part before the first NUL counts. "ab\0c" has two usable characters and passes,
    // while a text that starts with NUL has none and is rejected.
    const qsizetype end = text.indexOf(QChar(0));
    return (end < 0 ? text.size() : end) > 0;
}

// The metadata entries every writer may be given: those without a value are
// left out, with a warning.
QVariantMap encodableMetadata(const QVariantMap &metadata)
{
    // Works on a copy, so the caller's map stays as it was.
    QVariantMap kept = metadata;
    for (auto it = kept.begin(); it != kept.end();) {
        if (hasEncodableValue(it.value())) {
            ++it;
            continue;
        }
        qWarning() << "Leaving out the metadata entry" << it.key() << "of the saved image: it has no value";
        // erase returns the entry after the removed one, so the loop advances the iterator itself
        // only for entries it keeps.
        it = kept.erase(it);
    }
    return kept;
}


// ---- pixels ---------------------------------------------------------------



// Turns pixels stored with EXIF orientation `orientation` upright.
cv::Mat applyOrientation(const cv::Mat &src, int orientation)
{
    // Orientations 5 to 8 swap width and height. Callers that carry a resolution along have to
    // swap its two axes as well.
    cv::Mat dst;
    switch (orientation) {
    case 2: cv::flip(src, dst, 1); return dst;
    case 3: cv::rotate(src, dst, cv::ROTATE_180); return dst;
    case 4: cv::flip(src, dst, 0); return dst;
    case 5: cv::transpose(src, dst); return dst;
    case 6: cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE); return dst;
    // Transposing and then turning by half mirrors across the other diagonal: the top left pixel
    // stays in place in the first step and ends at the bottom right in the second.
    case 7: {
        cv::Mat t;
        cv::transpose(src, t);
        cv::rotate(t, dst, cv::ROTATE_180);
        return dst;
    }
    case 8: cv::rotate(src, dst, cv::ROTATE_90_COUNTERCLOCKWISE); return dst;
    // Orientation 1 and values outside 1 to 8 return the source matrix itself, which shares its
    // pixels with the argument rather than copying them.
    default: return src;
    }
}

// Grey + alpha becomes RGBA; more than four channels keep the first three.
cv::Mat normaliseChannels(const cv::Mat &src)
{
    const int n = src.channels();
    // These layouts are passed through without a copy, so the result shares its pixels with `src`.
    if (n == 1 || n == 3 || n == 4)
        return src;
    std::vector<cv::Mat> planes;
    cv::split(src, planes);
    if (n == 2)
        return [&] {
            cv::Mat out;
            // The grey plane is used three times and the second plane becomes alpha: a pixel (80,
            // 255) turns into (80, 80, 80, 255).
            cv::merge(std::vector<cv::Mat>{planes[0], planes[0], planes[0], planes[1]}, out);
            return out;
        }();
    cv::Mat out;
    cv::merge(std::vector<cv::Mat>{planes[0], planes[1], planes[2]}, out);
    return out;
}


bool tooLarge(int width, int height, qint64 maxPixels)
{
    // Both limits are inclusive, so an image of exactly MaxSide on a side passes the first test.
    // The product is taken in 64 bits because two int sides can overflow 32.
    return width > MaxSide || height > MaxSide || qint64(width) * height > maxPixels;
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
QString refusalOf(int width, int height, qint64 decodeBytes, const ImageLibraryLimits &limits)
{
    // Size is tested before memory, so an image that breaks both limits is reported as too large.
    if (tooLarge(width, height, limits.maxPixels))
        return tooLargeText(width, height);
    if (decodeBytes > limits.memoryBytes)
        return tooMuchMemoryText(width, height);
    return {};
}

QString refusalOf(int width, int height, qint64 decodeBytes)
{
    return refusalOf(width, height, decodeBytes, currentLimits());
}

// The EXIF orientation, as the image library reads it; 1 without EXIF data.
// The library is asked only for a block ExifBlock declines.
int exifOrientation(const QByteArray &exif)
{
    if (exif.isEmpty())
        return 1;
    // Zero or less means that ExifBlock gave no orientation, and the library is asked instead. If
    // the library cannot be had, the image is taken as upright.
    if (const int orientation = ExifBlock::orientation(exif); orientation > 0)
        return orientation;
    ImageLibrary *library = ImageLibrary::get();
    return library ? library->exifOrientation(exif) : 1;
}

// Read from the file's boxes: the image library decodes the whole image when
// it opens the file.
HeifHeader readHeifHeader(const QString &path)
{
    HeifHeader header;
    QFile file;
    if (!FileNames::openForReading(file, path))
        return header;
    // The first bytes are enough to rule out other formats, which keeps libheif from parsing each
    // file that readHeader tries. Only a definite no ends here; an uncertain answer goes on to the
    // real parse.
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
    // Set only once the primary image has been found. Every earlier return leaves the header
    // invalid, which callers take as "not a HEIF file" and go on to the next reader.
    header.valid = true;
    header.width = heif_image_handle_get_width(handle);
    header.height = heif_image_handle_get_height(handle);
    header.channels = heif_image_handle_has_alpha_channel(handle) ? 4 : 3;
    // Samples deeper than 8 bits, such as 10-bit ones, take two bytes each.
    header.bytesPerSample = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
    heif_image_handle_release(handle);
    return header;
}

// Peak memory of a HEIF decode: the decoder's frame, the library's image
// and the matrix.
qint64 heifDecodeBytes(const HeifHeader &header)
{
    const qint64 area = qint64(header.width) * header.height;
    // The 2 stands for the decoder's frame, and each channel counts twice, once for the library's
    // image and once for the matrix. An 8-bit RGB image of 4000 × 3000 gives 12,000,000 × 1 × 8,
    // or 96,000,000 bytes.
    return area * header.bytesPerSample * (2 + 2 * qint64(header.channels));
}


// Peak memory of a JPEG decode: the matrix, the band a turn goes through or
// the turned copy, the coefficients of a progressive file, and for the files
// the image library decodes its own copy of the image.
qint64 jpegDecodeBytes(const JpegDecoder::Header &header, int orientation)
{
    // The widening cast comes first so that the whole product is 64-bit. At 6000 × 4000 with three
    // components this is 72,000,000 bytes.
    const qint64 pixels = qint64(header.width) * header.height * std::min(header.components, 4);
    qint64 bytes = pixels + header.coefficientBytes;
    if (!header.direct)
        bytes += pixels;
    // The decoder turns these three orientations band by band, so only one band is added. Other
    // turns need a second full image: with 72,000,000 bytes of pixels and no coefficients, a
    // direct file of orientation 5 needs 144,000,000.
    if (header.direct && (orientation == 3 || orientation == 6 || orientation == 8))
        bytes += qint64(JpegDecoder::BandRows) * header.width * header.components;
    else if (orientation != 1)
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
    // The mapping belongs to `file` and ends with it, so the bytes may be used only inside this
    // function.
    const uchar *data = file.map(0, file.size());
    if (!data)
        return true; // cannot tell
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), file.size());
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    // The search starts at the last scan because an embedded thumbnail has an end marker of its
    // own, which would make a cut-off file look complete.
    return lastScan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), lastScan) > lastScan;
}



// ---- writing --------------------------------------------------------------

QString oiioFormatName(const QString &format)
{
    // Names are compared in lower case only, so "JPG" counts as unknown.
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg") || format == QLatin1String("jpe"))
        return QStringLiteral("jpeg");
    if (format == QLatin1String("tif") || format == QLatin1String("tiff"))
        return QStringLiteral("tiff");
    if (format == QLatin1String("heic") || format == QLatin1String("heif"))
        return QStringLiteral("heif");
    if (format == QLatin1String("png") || format == QLatin1String("webp") || format == QLatin1String("bmp"))
        return format;
    // Empty means that the library side has no such format. "dng" ends here as well, so callers
    // have to deal with it before or apart from this function.
    return {};
}

bool isEightBitOnly(const QString &oiioFormat)
{
    return oiioFormat == QLatin1String("jpeg") || oiioFormat == QLatin1String("heif")
        || oiioFormat == QLatin1String("webp") || oiioFormat == QLatin1String("bmp");
}

cv::Mat convertDepth(const cv::Mat &src, int depth)
{
    // With the depth already right, the source is returned without copying its pixels.
    if (src.depth() == depth)
        return src;
    double scale = 1.0;
    // Full scale maps to full scale, with 1.0 for floating point. From 8 to 16 bits the factor is
    // 65535 / 255 = 257, so 200 becomes 51400. Going down to an integer depth, convertTo rounds,
    // and clips values beyond the range.
    const auto range = [](int d) { return d == CV_8U ? 255.0 : d == CV_16U ? 65535.0 : 1.0; };
    scale = range(depth) / range(src.depth());
    cv::Mat dst;
    src.convertTo(dst, depth, scale);
    return dst;
}




quint32 littleEndian32(const uchar *bytes)
{
    // Each byte is widened to unsigned before the shift: as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit. The bytes 10 01 00 00 (hex) give 0x110, or 272.
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// Reads `size` bytes at `offset`; false when the file holds fewer.
[[nodiscard]] bool readAt(int fd, uchar *buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        // pread may return less than asked for, so the loop continues from where it stopped. It
        // takes an explicit offset and leaves the descriptor's own position alone.
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file, and a negative value here is a real error, since
        // interrupted calls were retried above.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// A JPEG whose markers JpegMetadata reads whole, decoded without the image
// library: the same checks, pixels turned upright, metadata, profile and
// resolution as the library's reader gives. False when the file is left to
// the library.
bool readPlainJpeg(const QString &path, const ReadOptions &options, ReadResult *result)
{
    if (!JpegDecoder::startsAsJpeg(path) || !FileChecks::profileIsSound(path))
        return false;
    const JpegMetadata::Result markers = JpegMetadata::read(path);
    if (!markers.known)
        return false;
    const JpegDecoder::Header header = JpegDecoder::readHeader(path);
    // The marker reader and the decoder each parse the file on their own. If they disagree about
    // size or channels, neither is relied on and the library gets the file.
    if (!header.valid || !header.direct || header.width != markers.width || header.height != markers.height
        || header.components != markers.channels)
        return false;
    const int orientation = markers.orientation;
    // Taken once, so that the refusal below and the budget given to the decoder rest on the same
    // figures.
    const ImageLibraryLimits limits = currentLimits();
    // From here on, true means that the file has been dealt with, not that it was decoded: a
    // refusal, damage and a cancellation all return true with the reason in `result`.
    result->error = refusalOf(header.width, header.height, jpegDecodeBytes(header, orientation), limits);
    if (!result->error.isEmpty())
        return true;
    // A header that claims far more blocks than the file can hold: the rest
    // is missing, and decoding it would only fill memory with grey.
    if (FileNames::Info(path).size() < header.leastBytes) {
        qInfo() << "Image reader found a JPEG too short for its size in" << path;
        result->error = QStringLiteral("The file is damaged or incomplete.");
        return true;
    }
    if (options.cancelled && options.cancelled()) {
        result->cancelled = true;
        return true;
    }
    // The finished matrix is subtracted from the memory limit and the rest is the decoder's
    // working budget. The budget is kept at 1 or more, even when the pixels alone use up the
    // limit.
    const qint64 pixelBytes = qint64(header.width) * header.height * header.components;
    JpegDecoder::Result jpeg = JpegDecoder::decode(path, header.width, header.height, options.cancelled, orientation,
                                                   std::max<qint64>(1, limits.memoryBytes - pixelBytes));
    switch (jpeg.status) {
    case JpegDecoder::Result::Decoded: break;
    case JpegDecoder::Result::Cancelled: result->cancelled = true; return true;
    case JpegDecoder::Result::NoMemory:
        result->error = QStringLiteral("There is not enough memory to open the image.");
        return true;
    case JpegDecoder::Result::Damaged:
        qInfo() << "Image reader failed on" << path << jpeg.detail;
        result->error = QStringLiteral("The file is damaged or incomplete.");
        return true;
    // Returning false after a decoding attempt is allowed because readFile clears the result
    // before it turns to the library.
    case JpegDecoder::Result::Unsupported: return false;
    }

    // The decoder may have turned the pixels already and says so in `upright`. Turning them again
    // would leave the image wrong.
    const cv::Mat pixels = jpeg.upright ? jpeg.pixels : applyOrientation(jpeg.pixels, orientation);
    QVariantMap metadata;
    for (auto it = markers.metadata.cbegin(); it != markers.metadata.cend(); ++it)
        metadata.insert(canonicalMetadataName(it.key()), it.value());
    // Replaces whatever the file stated, because the pixels are upright by now. Keeping the old
    // value would make a later reader turn the image a second time.
    metadata.insert(QStringLiteral("Orientation"), 1);
    // A file that states only the horizontal resolution gets the same value for the vertical one,
    // and a missing unit is taken as inches.
    const double xres = metadata.value(QStringLiteral("XResolution"), 0.0).toDouble();
    auto [resolution, unit] = ImageData::statedResolution(
        xres, metadata.value(QStringLiteral("YResolution"), xres).toDouble(),
        metadata.value(QStringLiteral("ResolutionUnit"), QStringLiteral("in")).toString());
    // Orientations 5 to 8 swapped the image's axes, so 300 × 150 in the file becomes 150 × 300 for
    // the upright image.
    if (orientation >= 5)
        resolution = QPointF(resolution.y(), resolution.x());
    result->image = ImageData(pixels)
                        .withMetadata(metadata)
                        .withIccProfile(markers.iccProfile)
                        .withResolution(resolution, unit)
                        .withOriginalFormat(8, header.components);
    return true;
}

} // namespace parts

using namespace parts;

// Gives camera tags one spelling whatever the source: "Make" and "Exif:LensModel" become
// "EXIF:Make" and "EXIF:LensModel". A name already in that form is returned unchanged, so applying
// this twice does no harm. writerName undoes it and has to be changed along with it.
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
    // Zero or a negative number restores the default, the square of MaxSide.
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

// Finds the size and decoding cost of an image without decoding it here, trying the formats from
// the most specific to the general library. A file that no reader understands comes back without a
// refusal text, so an empty error alone does not prove that the file is an image.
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
        } else if (JpegDecoder::startsAsJpeg(path)) {
            const JpegDecoder::Header jpeg = JpegDecoder::readHeader(path);
            if (!jpeg.valid)
                return header;
            header.width = jpeg.width;
            header.height = jpeg.height;
            // The orientation matters even for a header, because some turns need a second copy of
            // the image while decoding.
            header.decodeBytes = jpegDecodeBytes(jpeg, exifOrientation(jpeg.exif));
        } else if (const HeifHeader heif = readHeifHeader(path); heif.valid) {
            header.width = heif.width;
            header.height = heif.height;
            header.decodeBytes = heifDecodeBytes(heif);
        } else {
            ImageLibrary *library = ImageLibrary::get();
            if (!library)
                return header;
            const HeaderInfo general = library->readHeader(path);
            // A negative cost is how the library reports a header it could not read.
            if (general.decodeBytes < 0)
                return header;
            header.width = general.width;
            header.height = general.height;
            header.decodeBytes = general.decodeBytes;
        }
    } catch (const std::exception &) {
        return {};
    }
    // The same refusal test that readPlainJpeg applies, so for those files the header and the read
    // agree as long as the limits stay the same.
    header.error = refusalOf(header.width, header.height, header.decodeBytes);
    return header;
}

// Checks the plain facts about the file first, so that each gets its own message, and then hands
// it to the first decoder that accepts it. Exceptions derived from std::exception are turned into
// error texts and do not reach the caller.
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
        // Raw files have to be caught first and never fall through: whatever RawDecoder reports,
        // including an error, is the final result.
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
        // Most JPEGs need no more than our own decoder.
        if (readPlainJpeg(path, options, &result))
            return result;
        // The JPEG attempt may have filled in part of the result before it gave up, so the library
        // path starts from a clean one.
        result = {};
        QString libraryError;
        ImageLibrary *library = ImageLibrary::get(&libraryError);
        if (!library) {
            result.error = libraryError;
            return result;
        }
        // Exceptions are caught in this function, so bad_alloc must keep its place before
        // std::exception, its base class. In the other order, lack of memory would be reported as
        // a damaged file.
        return library->read(path, options, currentLimits());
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
    // DNG is named separately because its writer is not part of the table in oiioFormatName.
    return format == QLatin1String("dng") || !oiioFormatName(format).isEmpty();
}

// Settles the bits per sample in order of force: what the format can hold, then an explicit
// request, then the depth of the source.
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
    // A request for 32 bits is met only for TIFF. For PNG it is passed over, and the depth follows
    // the source as if nothing had been asked for.
    if (requested == 32 && oiioFormat == QLatin1String("tiff"))
        return 32;
    // Preserve: the bit depth of the source file, at least that of the pixels
    // when the source is unknown.
    int source = image.originalBitDepth() > 0 ? image.originalBitDepth() : image.bitsPerSample();
    // 32 bits are kept only when the pixels really are floating point. Otherwise a source above 8
    // bits is written with 16, so a 12-bit original gives a 16-bit file.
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
    // Cleared before any early return, so a caller can tell an error from a cancellation without
    // setting the flag itself.
    if (wasCancelled)
        *wasCancelled = false;
    if (image.isNull())
        return QStringLiteral("There is no image to save.");
    // Only the side length is tested here. The limit from setMaxPixels applies to reading and does
    // not stop an image from being saved.
    if (image.width() > MaxSide || image.height() > MaxSide)
        return tooLargeText(image.width(), image.height());
    const QVariantMap metadata = encodableMetadata(settings.metadata);

    // DNG has to be handled before the format lookup, which does not know it. This branch writes
    // to `path` and ignores `memory`, so in-memory callers must go through a file.
    if (settings.format == QLatin1String("dng")) {
        DngWriter::Settings dng;
        dng.compressed = settings.options.value(QStringLiteral("compressed")).toString() == QLatin1String("1");
        dng.metadata = metadata;
        dng.resolution = settings.resolution;
        dng.resolutionUnit = settings.resolutionUnit;
        return DngWriter::write(image, path, dng, progress, wasCancelled);
    }

    if (oiioFormatName(settings.format).isEmpty())
        return QStringLiteral("Saving as \"%1\" is not supported.").arg(settings.format);

    // A copy of the settings with the filtered metadata, so that both the JPEG writer and the
    // library see only entries they can encode.
    WriteSettings encodable = settings;
    encodable.metadata = metadata;
    // Most JPEGs are written without the image library, byte for byte as it
    // writes them.
    if (oiioFormatName(settings.format) == QLatin1String("jpeg") && JpegWriter::canWrite(image, encodable))
        return JpegWriter::write(image, path, memory, encodable, progress, wasCancelled);
    QString libraryError;
    ImageLibrary *library = ImageLibrary::get(&libraryError);
    if (!library)
        return libraryError;
    return library->write(image, path, memory, encodable, progress, wasCancelled);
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
    // Bytes per value for TIFF field types 1 to 13, indexed by the type number; index 0 is unused.
    static const int typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    uchar word[4];
    if (!readAt(fd, word, 4, 4))
        return false;
    // Bytes 4 to 7 of a classic TIFF hold the offset of the first directory. The directories found
    // on the way are stacked here and visited last in, first out.
    std::vector<quint32> pending{u32(word)};
    std::set<quint32> seen;
    // `seen` keeps directories that point at each other from looping forever, and the cap bounds
    // the work on a file with a very long chain.
    while (!pending.empty() && seen.size() < 64) {
        const quint32 offset = pending.back();
        pending.pop_back();
        // An offset of 0 marks the end of a chain, and a directory that was already visited needs
        // no second look.
        if (offset == 0 || !seen.insert(offset).second)
            continue;
        uchar countBytes[2];
        if (qint64(offset) + 2 > size || !readAt(fd, countBytes, 2, off_t(offset)))
            return false;
        const int count = u16(countBytes);
        // Two bytes of count, 12 per entry, and four for the link to the next directory. With 10
        // entries at offset 8 the end is 8 + 2 + 120 + 4 = 134, which may equal the file size but
        // not exceed it.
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
            // Computed in 64 bits, because a 32-bit count times eight bytes would not fit in 32.
            // An unknown type counts as one byte per value, the least it could take.
            const qint64 length = qint64(type > 0 && type < 14 ? typeSize[type] : 1) * u32(entry + 4);
            const quint32 value = u32(entry + 8);
            // Up to four bytes are stored in the entry itself, so `value` is an offset only above
            // that. Six SHORT values take 12 bytes, and at offset 1000 they need a file of at
            // least 1012 bytes.
            if (length > 4 && qint64(value) + length > size)
                return false;
            // EXIF, GPS and interoperability directories, one level of sub-images
            if ((tag == 34665 || tag == 34853 || tag == 40965 || (tag == 330 && length == 4)) && value != 0)
                pending.push_back(value);
        }
        // The link behind the last entry continues the chain; the 0 of the last directory is
        // skipped when it is taken off the stack.
        pending.push_back(u32(entries.data() + 12 * count));
    }
    return true;
}

// Judges a file by its outer structure after writing, without decoding pixels: its start, its end
// and the lengths it states about itself. A negative `expectedSize` means that the size is not
// known and is not compared.
QString checkWrittenFile(const QString &path, const QString &format, qint64 expectedSize)
{
    const QString incomplete = QStringLiteral("The file could not be written completely.");
    const QString oiioFormat = format == QLatin1String("dng") ? QStringLiteral("tiff") : oiioFormatName(format);
    // Opened by path again, so the check sees what is on disk under that name, not the state of
    // the writer.
    const int fd = ::open(FileNames::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return incomplete;
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const qint64 size = statted ? qint64(info.st_size) : -1;
    uchar head[16] = {};
    uchar tail[12] = {};
    // Sixteen bytes are the least that fill `head`, and anything shorter counts as incomplete. In
    // a very small file the head and tail may overlap, which does not matter here.
    const bool read = statted && size >= 16 && readAt(fd, head, sizeof head, 0)
                   && readAt(fd, tail, sizeof tail, off_t(size - qint64(sizeof tail)));
    ::close(fd);
    if (!read || (expectedSize >= 0 && size != expectedSize))
        return incomplete;

    bool complete = false;
    if (oiioFormat == QLatin1String("jpeg")) {
        // The last two bytes must be the end-of-image marker, so a JPEG with anything after it
        // does not pass.
        complete = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && tail[10] == 0xFF && tail[11] == 0xD9;
    } else if (oiioFormat == QLatin1String("png")) {
        static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // A PNG ends with an empty IEND chunk. It has no data, so its length and checksum are
        // constant and all 12 bytes can be compared.
        static const uchar end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        complete = std::memcmp(head, signature, sizeof signature) == 0 && std::memcmp(tail, end, sizeof end) == 0;
    } else if (oiioFormat == QLatin1String("webp")) {
        // The RIFF size leaves out the first 8 bytes and a padding byte after an odd length: 1000
        // stands for a file of 1008 bytes, 1001 for one of 1010.
        const quint32 riffSize = littleEndian32(head + 4);
        complete = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0
                && qint64(riffSize) + 8 + (riffSize & 1) == size;
    } else if (oiioFormat == QLatin1String("bmp")) {
        complete = head[0] == 'B' && head[1] == 'M' && qint64(littleEndian32(head + 2)) == size;
    } else if (oiioFormat == QLatin1String("tiff")) {
        // 42 marks a classic TIFF and 43 a BigTIFF. The number sits in byte 2 or byte 3 depending
        // on the byte order, which is why the test for classic below picks its index by `big`.
        const bool little = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
        const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
        complete = (little || big) && !TiffFile::isTruncated(path);
        if (complete) {
            TiffFile tiff;
            complete = tiff.open(path, "r");
        }
        if (complete && head[2 + int(big)] == 42) { // classic TIFF
            // Opened anew because the first descriptor is already closed. BigTIFF skips this walk,
            // since its directories use wider fields than tiffEntriesInside reads.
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
    // Cleared first, so that after a failure in the temporary-file branch the caller finds no
    // bytes from an earlier call.
    bytes->clear();
    const QString oiioFormat = oiioFormatName(settings.format);
    const bool inMemory = oiioFormat == QLatin1String("jpeg") || oiioFormat == QLatin1String("png")
                       || oiioFormat == QLatin1String("webp") || oiioFormat == QLatin1String("bmp");
    if (inMemory) {
        return writeImage(image, QString(), bytes, settings, {}, nullptr);
    }
    // TIFF, HEIC and DNG are written by libraries that want a file.
    QTemporaryDir dir;
    // The folder and the file in it are removed when `dir` goes out of scope, on the error paths
    // too.
    if (!dir.isValid())
        return QStringLiteral("No temporary folder is available.");
    // The format doubles as the file's extension. An unknown format also comes this way and gets
    // its error text from writeFile.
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

// Cuts the crop rectangle, turned by `rotation` in radians, out of an image that is either the
// whole picture or just the bounding box of the turned crop. The rectangle is given in coordinates
// of the whole picture in both cases, so the first step is to find out which of the two it was
// given.
cv::Mat applyCropAndRotation(const cv::Mat &image, const QRectF &cropRect, double rotation)
{
    // Written as a negated comparison so that a NaN width or height also returns the image
    // unchanged.
    if (image.empty() || !(cropRect.width() >= 1 && cropRect.height() >= 1))
        return image;
    const QRectF bounds = TImageUtils::getBoundingRect(cropRect, rotation);
    const QSizeF size(image.cols, image.rows);

    // Where the whole output image's origin lies in `image`.
    QPointF origin(0, 0);
    // Two pixels of slack allow for rounding when the bounding box was cut out. This is tested
    // before the whole-image case, so an image that fits both readings is treated as the box.
    const bool isBoundingBox = std::abs(size.width() - bounds.width()) <= 2.0
                            && std::abs(size.height() - bounds.height()) <= 2.0;
    const bool holdsWhole = size.width() >= bounds.right() - 1.0 && size.height() >= bounds.bottom() - 1.0;
    if (isBoundingBox) {
        // Shifts crop coordinates into the box. If the bounds start at (100, 50), the origin is
        // (-100, -50), and the crop point (100, 50) becomes pixel (0, 0).
        origin = -bounds.topLeft();
    } else if (!holdsWhole) {
        qWarning() << "Crop rectangle" << cropRect << "does not fit the image" << image.cols << image.rows
                   << "; writing the image uncropped";
        return image;
    }

    // At least one pixel each way, since OpenCV cannot produce an empty output here.
    const int outW = std::max(1, int(std::lround(cropRect.width())));
    const int outH = std::max(1, int(std::lround(cropRect.height())));
    // Without a turn the pixels are copied exactly, with no interpolation to soften them.
    if (qFuzzyIsNull(rotation)) {
        int x = int(std::lround(cropRect.x() + origin.x()));
        int y = int(std::lround(cropRect.y() + origin.y()));
        x = std::clamp(x, 0, std::max(0, image.cols - 1));
        y = std::clamp(y, 0, std::max(0, image.rows - 1));
        // Rounding can push the rectangle one pixel over the edge: with x = 1, a width of 200 and
        // an image 200 wide, 199 columns are taken. Without this limit cv::Rect would reach
        // outside the matrix and OpenCV would throw.
        const int w = std::min(outW, image.cols - x);
        const int h = std::min(outH, image.rows - y);
        // The clone gives the result its own memory; the bare region would keep the whole source
        // image alive and share its pixels.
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
    // The 0.5 terms turn the source index into its pixel centre before the rotation and the result
    // back into an index. With no rotation they cancel, leaving cx - cx - topLeft.x, a plain
    // shift.
    m(0, 2) = -(c * cx - s * cy) + cx - topLeft.x() + (c * 0.5 - s * 0.5) - 0.5;
    m(1, 2) = -(s * cx + c * cy) + cy - topLeft.y() + (s * 0.5 + c * 0.5) - 0.5;
    cv::Mat out;
    // warpAffine inverts this source-to-destination matrix itself, so WARP_INVERSE_MAP must not be
    // added. The replicated border fills samples just outside the image with the nearest edge
    // pixel, which avoids a dark rim around a crop that touches the edge.
    cv::warpAffine(image, out, cv::Mat(m), cv::Size(outW, outH), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    return out;
}

} // namespace ImageCodec
