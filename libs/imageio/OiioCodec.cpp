/*
 * Reads and writes image files through OpenImageIO, turning to separate JPEG, HEIC, WebP and TIFF
 * code where the library falls short. A read checks the file and the memory it needs before
 * decoding, then brings the pixels to a common channel layout, upright, and attaches metadata,
 * profile and resolution. A write converts the pixels to what the format takes, encodes them to a
 * file or to memory, and checks a file on disk afterwards. Errors come back as text, empty on
 * success, and a cancelled run is flagged separately. The order of checks in a read matters: those
 * on the header must come before the library opens the file.
 */
#include "OiioCodec.h"

#include "CheckedFile.h"
#include "CodecParts.h"
#include "FileChecks.h"
#include "FileNames.h"
#include "HeicWriter.h"
#include "JpegDecoder.h"
#include "ProxyFile.h"
#include "RawLibrary.h"
#include "TImageUtils.h"
#include "TiffFile.h"

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/tiffutils.h>
#include <webp/mux.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace OiioCodec {

using namespace ImageCodec;
using namespace ImageCodec::parts;

// Turns an EXIF block into an orientation from 1 to 8. An empty or undecodable block, or a value
// out of range, becomes 1, so callers can use the result unchecked: a stored 6 stays 6, a stored 0
// or 9 gives 1.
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

namespace {

// Converts one attribute of the library to a variant; an invalid variant tells readMetadata to
// leave the entry out. Texts and rationals are settled before the count limit applies, so a long
// text is kept while a long number array is not.
QVariant toVariant(const OIIO::ParamValue &p)
{
    const OIIO::TypeDesc t = p.type();
    // The count of single numbers: values times components times array length. One value of type
    // float[3] gives 1 * 1 * 3 = 3. A type that is no array has length 0, which counts as 1 here.
    const int n = p.nvalues() * int(t.aggregate) * std::max(1, t.arraylen > 0 ? t.arraylen : 1);
    if (t == OIIO::TypeString)
        return QString::fromUtf8(p.get_ustring().c_str());
    if (t == OIIO::TypeRational || (t.basetype == OIIO::TypeDesc::INT32 && t.aggregate == OIIO::TypeDesc::VEC2
                                    && t.vecsemantics == OIIO::TypeDesc::RATIONAL)) {
        // A rational is a pair of numerator and denominator, so 1 and 200 become 0.005. A zero
        // denominator gives 0.0 instead of an infinity or NaN.
        const int *v = static_cast<const int *>(p.data());
        return v[1] == 0 ? QVariant(0.0) : QVariant(double(v[0]) / double(v[1]));
    }
    if (t.basetype == OIIO::TypeDesc::STRING)
        return QString::fromUtf8(p.get_string().c_str());
    if (n <= 0 || n > 16)
        return {}; // blobs (maker notes, raw EXIF) are left out
    // Small integers widen to int; an unsigned 32-bit value needs qint64, since 4000000000 does
    // not fit an int.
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

// Collects the attributes under their canonical names. The colour profile is left out because read
// attaches it to the image separately, and the "oiio:" entries because they are the library's own
// hints. If two names share a canonical form, the later one replaces the earlier.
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

// The counterpart of toVariant for writing. Integers and booleans are stored as 32-bit int and
// fractions as float, so a double keeps only float precision. A value that has no text form either
// is skipped.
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
        // The same limit of 16 that toVariant applies on reading.
        if (list.isEmpty() || list.size() > 16)
            break;
        // The library's array has one element type, so a single fraction makes the whole list
        // float: 1, 2 is stored as int[2], but 1, 2.5 as float[2].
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

// A JPEG keeps its EXIF, XMP and IPTC blocks in marker segments of at most
// 64 KiB each; the encoder gives up the whole process on a longer one. The
// longest texts are left out until every block fits.
void fitJpegMetadata(OIIO::ImageSpec &spec, const QVariantMap &metadata)
{
    constexpr size_t segmentLimit = 65000; // below 65533, for the blocks' own headers
    for (;;) {
        // The blocks are encoded anew in each round, because one entry can appear in more than one
        // of them and its removal changes their sizes.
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
            // Only texts whose canonical name is in the image's metadata may be dropped; other
            // attributes of the spec stay.
            if (p.type() != OIIO::TypeString || !metadata.contains(canonicalMetadataName(QString::fromUtf8(p.name().c_str()))))
                continue;
            const size_t size = p.get_ustring().size();
            // Of equally long texts the first is taken. An empty text never qualifies, as removing
            // it would gain nothing.
            if (size > longestSize) {
                longest = &p;
                longestSize = size;
            }
        }
        // With no text left to drop, another round would give the same sizes again, so the loop
        // has to end here.
        if (!longest)
            return;
        // Copied first, because longest points into the attribute list that erase_attribute
        // changes.
        const std::string name = longest->name().string();
        qWarning() << "Leaving out the metadata entry" << canonicalMetadataName(QString::fromStdString(name))
                   << "of the saved image: it is too long for the format";
        spec.erase_attribute(name);
    }
}

// The matrix depth that takes a file's samples. Half and double both become 32-bit float, and
// integers wider than 8 bits become 16-bit unsigned, so a 32-bit integer file is reduced to 16
// bits on reading.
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

// The library's type for a matrix depth. It does not fully invert cvDepthFor: a half file gets a
// float matrix, which leads back to FLOAT and not HALF. That difference is how a read recognises
// that it needs a conversion.
OIIO::TypeDesc oiioTypeFor(int cvDepth)
{
    switch (cvDepth) {
    case CV_8U: return OIIO::TypeDesc::UINT8;
    case CV_16U: return OIIO::TypeDesc::UINT16;
    default: return OIIO::TypeDesc::FLOAT;
    }
}

// Peak memory of a decode through the image library: the matrix, the
// library's own copy when it converts or decodes the whole image first, and
// the copies a turn or a change of channels makes.
qint64 oiioDecodeBytes(const OIIO::ImageSpec &spec, const std::string &format, int orientation)
{
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than an int can hold.
    const qint64 area = qint64(spec.width) * spec.height;
    const int channels = std::min(spec.nchannels, 4);
    const int depth = cvDepthFor(spec.format);
    // The matrix itself: 6000 x 4000 pixels of three 16-bit channels take 24000000 * 3 * 2 =
    // 144000000 bytes.
    const qint64 pixels = area * channels * qint64(CV_ELEM_SIZE1(depth));
    qint64 bytes = pixels;
    // Must stay the same test as in read, which picks the direct or the converting path by it;
    // otherwise the estimate would not match the decode.
    const bool native = oiioTypeFor(depth) == spec.format && spec.channelformats.empty() && channels == spec.nchannels;
    // The library's copy has the file's channel count and sample size, not the matrix's: a
    // five-channel half file counts 5 * 2 bytes a pixel here.
    if (!native || format == "webp" || format == "heif")
        bytes += area * spec.nchannels * qint64(spec.format.size());
    // Room for two four-channel copies while the channels are rearranged. For 1000000 pixels of
    // two native 8-bit channels this adds 8000000 bytes to the 2000000 of the matrix.
    if (spec.nchannels == 2 || spec.nchannels > 4)
        bytes += 2 * area * 4 * qint64(CV_ELEM_SIZE1(depth));
    // Turning the picture needs a second matrix beside the first.
    if (orientation != 1)
        bytes += pixels;
    return bytes;
}

// The image library reads no chunk of a WebP beside the pixels, so the
// orientation is taken from the file's EXIF chunk; 1 without one.
int webpOrientation(const QString &path)
{
    QFile file;
    if (!FileNames::openForReading(file, path))
        return 1;
    // The mapping lives as long as the file object, and the mux below borrows the bytes without a
    // copy, so the file must outlive the mux. A file that cannot be mapped counts as upright.
    const uchar *data = file.map(0, file.size());
    if (!data)
        return 1;
    const WebPData bytes{data, size_t(file.size())};
    WebPMux *mux = WebPMuxCreate(&bytes, 0);
    if (!mux)
        return 1;
    int orientation = 1;
    // The chunk will point into data the mux manages, so it is decoded before the mux is deleted
    // and is not freed here.
    WebPData exif{nullptr, 0};
    if (WebPMuxGetChunk(mux, "EXIF", &exif) == WEBP_MUX_OK && exif.size > 0) {
        OIIO::ImageSpec tags;
        if (OIIO::decode_exif(OIIO::string_view(reinterpret_cast<const char *>(exif.bytes), exif.size), tags))
            orientation = tags.get_int_attribute("Orientation", 1);
    }
    WebPMuxDelete(mux);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}


// Joins the caller's progress function to the encoder's callback, which can pass only a plain
// pointer. Returning true makes the encoder stop; the flag lets write tell a cancelled run from a
// failed one, as both end with an incomplete image.
struct ProgressBridge {
    const Progress *progress = nullptr;
    bool cancelled = false;
    static bool callback(void *opaque, float done)
    {
        auto *self = static_cast<ProgressBridge *>(opaque);
        // Once set, the flag stays set, even if a later call of the progress function returns
        // false. A missing or empty function never cancels.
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
    // The mux borrows these bytes, so they may be replaced only after it is deleted.
    const WebPData bitstream{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    WebPMux *mux = WebPMuxCreate(&bitstream, 0);
    if (!mux)
        return false;
    bool ok = true;
    if (!icc.isEmpty()) {
        // Here the mux makes its own copy (last argument 1), since this small struct goes out of
        // scope before the file is assembled.
        const WebPData chunk{reinterpret_cast<const uint8_t *>(icc.constData()), size_t(icc.size())};
        ok = WebPMuxSetChunk(mux, "ICCP", &chunk, 1) == WEBP_MUX_OK;
    }
    if (ok && !exif.empty()) {
        const WebPData chunk{reinterpret_cast<const uint8_t *>(exif.data()), exif.size()};
        ok = WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK;
    }
    WebPData assembled{nullptr, 0};
    // An earlier failure skips the assembly but not the clean-up below.
    ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    // The assembled data belongs to the WebP library, so it is copied out before being released.
    // On failure the caller's bytes stay as they were.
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
    // Closed before the same path is opened for writing below.
    in.close();
    if (!addWebpChunks(bytes, icc, spec))
        return QStringLiteral("The image could not be encoded.");
    CheckedFile out;
    bool written = out.open(path);
    written = written && out.write(bytes.constData(), size_t(bytes.size())) == size_t(bytes.size());
    // The call to finish stands first in the condition so that it runs even after a short write.
    written = out.finish() && written;
    return written ? QString() : out.errorText();
}

} // namespace

// Ends in one of three ways: an error text, the cancelled flag, or an image.
ReadResult read(const QString &path, const ReadOptions &options, const ImageLibraryLimits &limits)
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
    const JpegDecoder::Header jpegHeader = JpegDecoder::startsAsJpeg(path) ? JpegDecoder::readHeader(path) : JpegDecoder::Header{};
    const int jpegOrientation = jpegHeader.valid ? exifOrientation(jpegHeader.exif) : 1;
    const qint64 jpegBytes = jpegHeader.valid ? jpegDecodeBytes(jpegHeader, jpegOrientation) : 0;
    // This check works from the file's own header; once the library has opened the file, the size
    // is checked again from what the library reports.
    if (jpegHeader.valid) {
        result.error = refusalOf(jpegHeader.width, jpegHeader.height, jpegBytes, limits);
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
        result.error = refusalOf(heif.width, heif.height, heifDecodeBytes(heif), limits);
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
        // An unsuitable extension alone means an unsupported format. When the library reports a
        // premature end, though, it did recognise the format and the file is cut off, so the
        // damage is reported instead.
        if (!TImageUtils::isSupportedFile(path) && !detail.contains(QLatin1String("Premature"), Qt::CaseInsensitive))
            result.error = QStringLiteral("The file format is not supported.");
        else
            result.error = QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    // A copy, not a reference: the input may be closed and released further down, while the spec
    // is needed to the end.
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
    // Accepts a single plane of 1 to 64 channels. A volume, whose depth is more than 1, is refused
    // here.
    if (spec.width <= 0 || spec.height <= 0 || spec.depth != 1 || spec.nchannels <= 0 || spec.nchannels > 64) {
        result.error = spec.width <= 0 || spec.height <= 0 ? QStringLiteral("The image has no pixels.")
                                                           : QStringLiteral("The file is damaged or incomplete.");
        return result;
    }
    const int orientation = format == "webp" ? webpOrientation(path) : spec.get_int_attribute("Orientation", 1);
    // A JPEG keeps the estimate made from its own header; other formats use the general one, which
    // depends on the orientation found just above.
    const qint64 decodeBytes = format == "jpeg" && jpegHeader.valid ? jpegBytes : oiioDecodeBytes(spec, format, orientation);
    result.error = refusalOf(spec.width, spec.height, decodeBytes, limits);
    if (!result.error.isEmpty())
        return result;
    // The last point at which the general path can be cancelled, as read_image below gets no
    // progress callback. The direct JPEG decoder receives the cancel function itself.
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
        // With a limit of 100000000 bytes and 6000 x 4000 RGB pixels, 72000000 go to the picture
        // and 28000000 remain for the decoder. The lower bound of 1 keeps the budget positive when
        // the pixels use up the limit.
        JpegDecoder::Result jpeg = JpegDecoder::decode(path, spec.width, spec.height, options.cancelled,
                                                       spec.get_int_attribute("Orientation", 1),
                                                       std::max<qint64>(1, limits.memoryBytes - pixelBytes));
        switch (jpeg.status) {
        case JpegDecoder::Result::Decoded:
            pixels = jpeg.pixels;
            // Tells the steps below whether the decoder has turned the picture already; turning it
            // again would leave it wrong.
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
            // The direct decoder does not handle this kind of JPEG, so the library's reader is
            // opened again. The matrix is still empty, which leads into the general path below.
            // Completeness has to be checked now, because it was left to the direct decoder
            // before.
            input = OIIO::ImageInput::open(nativePath(path), &config);
            if (!input || !jpegComplete(path)) {
                OIIO::geterror();
                result.error = QStringLiteral("The file is damaged or incomplete.");
                return result;
            }
            break;
        }
    }
    // Empty for other formats and for a JPEG the direct decoder turned down.
    if (pixels.empty()) {
        try {
            // A freshly created matrix has no gaps between its rows, which the library's default
            // strides below rely on.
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
        // The channel range ends at channels, so a file with six gives its first four and the rest
        // are not read.
        const bool ok = input->read_image(0, 0, 0, channels, native ? OIIO::TypeUnknown : wanted, pixels.data);
        const std::string readError = input->geterror();
        // Both are checked, so that an error message counts as a failure even when the call
        // returned true.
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
            // What the library read takes precedence; the TIFF's own directory only fills the
            // gaps.
            if (!metadata.contains(it.key()))
                metadata.insert(it.key(), it.value());
        }
    }
    // The pixels are upright by now. A stored 6 left in place would make a viewer turn them once
    // more.
    metadata.insert(QStringLiteral("Orientation"), 1);

    QByteArray icc;
    if (const OIIO::ParamValue *p = spec.find_attribute("ICCProfile")) {
        // The profile's length is type size times value count, which suits both one value of an
        // array type and many single bytes: uint8[3144] with one value gives 3144 * 1.
        if (p->type().basetype == OIIO::TypeDesc::UINT8)
            icc = QByteArray(static_cast<const char *>(p->data()), int(p->type().size()) * p->nvalues());
    }

    if (icc.isEmpty() && format == "heif")
        icc = HeicWriter::readProfile(path);

    const float xres = spec.get_float_attribute("XResolution", 0.f);
    // A file that states only a horizontal resolution gets the same one vertically; with neither,
    // both are 0.
    const float yres = spec.get_float_attribute("YResolution", xres);
    auto [resolution, unit] = ImageData::statedResolution(
        xres, yres, QString::fromStdString(spec.get_string_attribute("ResolutionUnit", "in")));
    // Orientations 5 to 8 swap width and height, so the resolutions swap with them: 300 by 150
    // becomes 150 by 300.
    if (orientation >= 5)
        resolution = QPointF(resolution.y(), resolution.x());

    // The file's true bit depth can be less than its sample type: 10-bit samples held in 16 bits
    // report 10. Without that hint the type decides, 2 bytes giving 16. The channel count is also
    // the file's own, before any were dropped or added.
    const int bits = spec.get_int_attribute("oiio:BitsPerSample", int(spec.format.size() * 8));
    result.image = ImageData(pixels)
                       .withMetadata(metadata)
                       .withIccProfile(icc)
                       .withResolution(resolution, unit)
                       .withOriginalFormat(bits, spec.nchannels);
    return result;
}

// Gives the stored width and height and an estimate of the decode memory, without reading pixels.
// The size is not swapped for a turned picture. If the file cannot be opened or has an unusable
// layout, the header is returned with its initial values.
HeaderInfo readHeader(const QString &path)
{
    HeaderInfo header;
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
    // The orientation matters only for the memory, as a turn needs a second matrix.
    header.decodeBytes = oiioDecodeBytes(spec, format, orientation);
    input->close();
    return header;
}

// Returns an empty text on success. A cancelled save also returns a text, so a caller who must
// tell it from an error looks at wasCancelled, which is cleared first so that no earlier value
// remains.
QString write(const ImageData &image, const QString &path, QByteArray *memory, const WriteSettings &settings,
              const Progress &progress, bool *wasCancelled)
{
    if (wasCancelled)
        *wasCancelled = false;
    const QString oiioFormat = oiioFormatName(settings.format);
    const QVariantMap &metadata = settings.metadata;
    auto out = OIIO::ImageOutput::create(oiioFormat.toStdString());
    if (!out) {
        OIIO::geterror();
        return QStringLiteral("Saving as \"%1\" is not supported.").arg(settings.format);
    }

    cv::Mat pixels = image.pixels();
    // Single-channel pixels are spread to three equal channels for these two formats.
    if (pixels.channels() == 1 && (oiioFormat == QLatin1String("heif") || oiioFormat == QLatin1String("webp"))) {
        cv::Mat rgb;
        cv::cvtColor(pixels, rgb, cv::COLOR_GRAY2RGB);
        pixels = rgb;
    }
    // The alpha channel is dropped, not blended against a background, so the colours of
    // transparent pixels become visible.
    if (pixels.channels() == 4 && !out->supports("alpha")) {
        cv::Mat rgb;
        cv::cvtColor(pixels, rgb, cv::COLOR_RGBA2RGB);
        pixels = rgb;
    }
    const int bits = outputBitDepth(image, settings.format, settings.options);
    pixels = convertDepth(pixels, bits == 8 ? CV_8U : bits == 16 ? CV_16U : CV_32F);
    // The encoder is given automatic strides, which assume rows packed without gaps; a matrix cut
    // from a larger one has gaps and is copied.
    if (!pixels.isContinuous())
        pixels = pixels.clone();

    OIIO::ImageSpec spec(pixels.cols, pixels.rows, pixels.channels(), oiioTypeFor(pixels.depth()));
    if (pixels.channels() == 4) {
        // Channels count from 0, so this is the fourth.
        spec.alpha_channel = 3;
        spec.attribute("oiio:UnassociatedAlpha", 1); // colours are not premultiplied
    }

    // A later attribute replaces an earlier one of the same name, so the order sets the
    // precedence: the image's metadata first, then the values fixed below, and the caller's
    // options last.
    for (const auto &[name, value] : writtenAttributes(metadata, oiioFormat))
        setAttribute(spec, name, value);
    if (oiioFormat == QLatin1String("jpeg"))
        fitJpegMetadata(spec, metadata);
    spec.attribute("Orientation", 1);
    // A TIFF gets its dimensions later, when addExifDirectory receives them with the metadata.
    if (oiioFormat != QLatin1String("tiff")) {
        spec.attribute("Exif:PixelXDimension", pixels.cols);
        spec.attribute("Exif:PixelYDimension", pixels.rows);
    }
    spec.attribute("Software", softwareName().toStdString());
    if (settings.resolution > 0) {
        spec.attribute("XResolution", float(settings.resolution));
        spec.attribute("YResolution", float(settings.resolution));
        spec.attribute("ResolutionUnit", settings.resolutionUnit == ImageData::Centimeters ? "cm" : "in");
    }
    for (auto it = settings.options.cbegin(); it != settings.options.cend(); ++it) {
        // The bit depth was already settled by outputBitDepth above, and the pixels are converted
        // to it; neither entry is passed on to the encoder.
        if (it.key() == QLatin1String("oiio:BitsPerSample") || it.key() == QLatin1String("compressed"))
            continue;
        setAttribute(spec, it.key(), it.value());
    }

    if (oiioFormat == QLatin1String("heif")) {
        // libheif directly: the general encoder drops the colour profile.
        std::vector<char> exif;
        OIIO::encode_exif(spec, exif);
        // The quality comes from the compression setting in the options, 90 if that names none:
        // "heic:75" gives 75.
        const auto [codec, quality] = spec.decode_compression_metadata("heic", 90);
        Q_UNUSED(codec)
        if (progress && progress(0.0)) {
            if (wasCancelled)
                *wasCancelled = true;
            return QStringLiteral("Saving was cancelled.");
        }
        const QString error = HeicWriter::write(pixels, path, quality, settings.iccProfile, exif);
        // The HEIC writer takes no progress function, so progress is reported only as 0.0 before
        // and 1.0 after it, and those are the two points where saving can be cancelled.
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
    // Runs at most twice: it repeats only when opening failed with a profile, and the second round
    // goes without one.
    for (;;) {
        if (withProfile) {
            spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(settings.iccProfile.size())),
                           settings.iccProfile.constData());
        } else {
            // Needed in the second round, where the spec still carries the profile that was
            // refused.
            spec.erase_attribute("ICCProfile");
        }
        // Made afresh in each round, so a retry does not continue with the file state of the
        // failed attempt.
        CheckedFile file;
        ProxyFile proxy(file);
        if (proxied) {
            if (memory)
                file.openInMemory();
            else if (!file.open(path))
                return file.errorText();
            out->set_ioproxy(&proxy);
        }
        // Cleared so that a value found after the call does not stem from earlier work.
        errno = 0;
        // In memory nothing is opened under this name; it only carries an extension, so the format
        // "webp" gives "memory.webp".
        const std::string target = memory ? "memory." + settings.format.toStdString() : nativePath(path);
        if (!out->open(target, spec)) {
            // Saved at once, since the calls that follow may change errno.
            const int error = errno;
            const QString detail = fromStd(out->geterror());
            file.close();
            // A failure of the file itself is reported first; otherwise a full disk would be taken
            // for a refused profile and the save tried again.
            if (file.hasError())
                return file.errorText();
            if (withProfile) {
                // Some encoders refuse profiles they find malformed: the
                // pixels matter more than the profile.
                qWarning() << "Saving without the colour profile, the encoder refused it:" << detail;
                withProfile = false;
                // The retry starts with a new encoder and not with one whose open has failed.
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
        // Closing can write buffered data, so a full disk may show only here; this is why both
        // results count and errno is read after the close.
        const bool closed = out->close();
        const int error = errno;
        const QString detail = fromStd(out->geterror());
        // Released while the proxy it points to still exists, and before the file is finished.
        out.reset();
        // After a cancel, a failure to finish is passed over, because the cancellation is what
        // gets reported below.
        if (proxied && !file.finish() && !bridge.cancelled)
            return file.errorText();
        writtenSize = qint64(file.size());
        if (proxied && memory) {
            *memory = file.takeBytes();
            // The chunks can be added only to a completely encoded image. If the profile was
            // refused, an empty one is passed, which adds no profile chunk.
            if (written && closed && oiioFormat == QLatin1String("webp")
                && !addWebpChunks(*memory, withProfile ? settings.iccProfile : QByteArray(), spec))
                return QStringLiteral("The image could not be encoded.");
        } else if (!bridge.cancelled && written && closed && oiioFormat == QLatin1String("webp")) {
            const QString error = addWebpChunks(path, withProfile ? settings.iccProfile : QByteArray(), spec);
            if (!error.isEmpty())
                return error;
        }
        // Tested before the encoder's results, because a cancelled write may count as failed there
        // too and would then be reported as an error.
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
            // This changes the finished file, so the completeness check and a second sync follow
            // it.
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

// Gives the size as displayed: 6000 x 4000 stored with orientation 6 returns 4000 x 6000. An
// unreadable file or one without pixels gives an invalid size.
QSize imageSize(const QString &path)
{
    // Raw files are recognised first and sent to the raw library, so OpenImageIO does not open
    // them here.
    if (TImageUtils::isRawFile(path))
        return RawLibrary::headerSize(path);
    auto input = OIIO::ImageInput::open(nativePath(path));
    if (!input) {
        OIIO::geterror(); // clear the library's pending message
        return {};
    }
    const OIIO::ImageSpec &spec = input->spec();
    QSize size(spec.width, spec.height);
    const int orientation = spec.get_int_attribute("Orientation", 1);
    if (orientation >= 5 && orientation <= 8)
        size.transpose();
    input->close();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    return size;
}

} // namespace OiioCodec
