#include "JpegWriter.h"

#include "CheckedFile.h"
#include "CodecParts.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace JpegWriter {

namespace {

using ImageCodec::parts::softwareName;
using ImageCodec::parts::writtenAttributes;

// The image library's encoder takes the quality from "Compression"
// ("jpeg:90"), 98 without one.
constexpr int DefaultQuality = 98;
// Rows the image library's encoder takes between two progress reports.
constexpr int ProgressRows = 1024;
// The longest EXIF or IPTC block the plug-in writes whole; beyond it, it
// leaves out metadata entries (OiioCodec's fitJpegMetadata).
constexpr qsizetype LongestBlock = 65000;
// Profile bytes in one APP2 chunk, after its 14-byte header, and the most
// chunks a profile may take (their count is one byte). A longer profile is
// split into full chunks and a last, shorter one. The plug-in's encoder
// copies that last chunk from the wrong place in the profile (the last
// chunk's length times the chunks before it), so its files differ from ours
// there: ours carry the profile whole.
constexpr qsizetype ProfileChunkBytes = 65519;
constexpr qsizetype MostProfileChunks = 255;

// TIFF field types of the EXIF block.
enum FieldType : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7, SRational = 10 };

// The texts of the first directory, which the plug-in's encoder writes to
// the EXIF block, to the IPTC records (all but the camera's make and model)
// and, for the description, to the comment too. With the camera's entries
// below, the metadata this writer writes; any other entry the plug-in would
// be handed makes the write fall back to it.
struct TextTag {
    const char *name;
    quint16 exifTag;
};
constexpr TextTag textTags[] = {
    {"ImageDescription", 0x010E}, {"Make", 0x010F},   {"Model", 0x0110},
    {"DateTime", 0x0132},         {"Artist", 0x013B}, {"Copyright", 0x8298},
};
// The camera's entries the plug-in's encoder writes as this writer does:
// the field type it gives each name and the number of values (rationals
// only; a short, long or byte field takes one). Names of the EXIF range
// (exposure time to the image's unique id) go to the EXIF directory, the
// others of the first table (the lens, the owner, the body's serial number)
// to the first directory, the "GPS:" names to the GPS directory.
struct CameraTag {
    const char *name;
    quint16 tag;
    FieldType type;
    int count = 1;
};
constexpr CameraTag cameraTags[] = {
    {"Exif:YCbCrPositioning", 0x0213, Short},
    {"ExposureTime", 0x829A, Rational},
    {"FNumber", 0x829D, Rational},
    {"Exif:ExposureProgram", 0x8822, Short},
    {"Exif:PhotographicSensitivity", 0x8827, Short},
    {"Exif:SensitivityType", 0x8830, Short},
    {"Exif:RecommendedExposureIndex", 0x8832, Long},
    {"Exif:ISOSpeed", 0x8833, Long},
    {"Exif:DateTimeOriginal", 0x9003, Ascii},
    {"Exif:DateTimeDigitized", 0x9004, Ascii},
    {"Exif:OffsetTime", 0x9010, Ascii},
    {"Exif:OffsetTimeOriginal", 0x9011, Ascii},
    {"Exif:OffsetTimeDigitized", 0x9012, Ascii},
    {"Exif:CompressedBitsPerPixel", 0x9102, Rational},
    {"Exif:ShutterSpeedValue", 0x9201, SRational},
    {"Exif:ApertureValue", 0x9202, Rational},
    {"Exif:BrightnessValue", 0x9203, SRational},
    {"Exif:ExposureBiasValue", 0x9204, SRational},
    {"Exif:MaxApertureValue", 0x9205, Rational},
    {"Exif:SubjectDistance", 0x9206, Rational},
    {"Exif:MeteringMode", 0x9207, Short},
    {"Exif:LightSource", 0x9208, Short},
    {"Exif:Flash", 0x9209, Short},
    {"Exif:FocalLength", 0x920A, Rational},
    {"Exif:SubsecTime", 0x9290, Ascii},
    {"Exif:SubsecTimeOriginal", 0x9291, Ascii},
    {"Exif:SubsecTimeDigitized", 0x9292, Ascii},
    {"Exif:ColorSpace", 0xA001, Short},
    {"Exif:FocalPlaneXResolution", 0xA20E, Rational},
    {"Exif:FocalPlaneYResolution", 0xA20F, Rational},
    {"Exif:FocalPlaneResolutionUnit", 0xA210, Short},
    {"Exif:ExposureIndex", 0xA215, Rational},
    {"Exif:SensingMethod", 0xA217, Short},
    {"Exif:CustomRendered", 0xA401, Short},
    {"Exif:ExposureMode", 0xA402, Short},
    {"Exif:WhiteBalance", 0xA403, Short},
    {"Exif:DigitalZoomRatio", 0xA404, Rational},
    {"Exif:FocalLengthIn35mmFilm", 0xA405, Short},
    {"Exif:SceneCaptureType", 0xA406, Short},
    {"Exif:Contrast", 0xA408, Short},
    {"Exif:Saturation", 0xA409, Short},
    {"Exif:Sharpness", 0xA40A, Short},
    {"Exif:SubjectDistanceRange", 0xA40C, Short},
    {"Exif:ImageUniqueID", 0xA420, Ascii},
    {"Exif:CameraOwnerName", 0xA430, Ascii},
    {"Exif:BodySerialNumber", 0xA431, Ascii},
    {"Exif:LensSpecification", 0xA432, Rational, 4},
    {"Exif:LensMake", 0xA433, Ascii},
    {"Exif:LensModel", 0xA434, Ascii},
    {"Exif:LensSerialNumber", 0xA435, Ascii},
};
constexpr CameraTag gpsTags[] = {
    {"GPS:LatitudeRef", 0x01, Ascii},
    {"GPS:Latitude", 0x02, Rational, 3},
    {"GPS:LongitudeRef", 0x03, Ascii},
    {"GPS:Longitude", 0x04, Rational, 3},
    {"GPS:AltitudeRef", 0x05, Byte},
    {"GPS:Altitude", 0x06, Rational},
    {"GPS:TimeStamp", 0x07, Rational, 3},
    {"GPS:Satellites", 0x08, Ascii},
    {"GPS:DOP", 0x0B, Rational},
    {"GPS:SpeedRef", 0x0C, Ascii},
    {"GPS:Speed", 0x0D, Rational},
    {"GPS:TrackRef", 0x0E, Ascii},
    {"GPS:Track", 0x0F, Rational},
    {"GPS:ImgDirectionRef", 0x10, Ascii},
    {"GPS:ImgDirection", 0x11, Rational},
    {"GPS:MapDatum", 0x12, Ascii},
    {"GPS:DestLatitudeRef", 0x13, Ascii},
    {"GPS:DateStamp", 0x1D, Ascii},
    {"GPS:Differential", 0x1E, Short},
    {"GPS:HPositioningError", 0x1F, Rational},
};
// The EXIF directory's range of tags; the encoder puts any other camera
// entry into the first directory.
constexpr quint16 FirstExifTag = 0x829A;
constexpr quint16 LastExifTag = 0xA420;
// Versions the encoder writes whatever it is handed: EXIF 2.3, FlashPix
// 1.0, GPS 2.2.
const char *const replacedVersions[] = {"Exif:ExifVersion", "Exif:FlashPixVersion", "GPS:VersionID"};

// The IPTC records in the order the image library writes them (by record
// number), the program's name among them.
constexpr struct {
    const char *name;
    int record;
} iptcOrder[] = {{"Software", 65}, {"Artist", 80}, {"Copyright", 116}, {"ImageDescription", 120}};

void put16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, quint16(value & 0xFFFF));
    put16(bytes, quint16(value >> 16));
}

// One directory entry of the little-endian EXIF block: its value inline
// when it takes four bytes or fewer, else appended to `data` and pointed to.
struct DirEntry {
    quint16 tag = 0;
    QByteArray bytes; // the 12 bytes of the entry
};

// The TIFF header before the data: byte order, 42, the first directory's offset.
constexpr int TiffHeaderBytes = 8;

DirEntry entry(quint16 tag, FieldType type, quint32 count, const QByteArray &value, QByteArray &data)
{
    DirEntry e;
    e.tag = tag;
    put16(e.bytes, tag);
    put16(e.bytes, type);
    put32(e.bytes, count);
    if (value.size() <= 4) {
        e.bytes.append(value).append(4 - value.size(), '\0');
    } else {
        // Offsets count from the TIFF header.
        put32(e.bytes, quint32(TiffHeaderBytes + data.size()));
        data.append(value);
    }
    return e;
}

// The image library's float-to-rational conversion (decimal digits until
// the value is met to 1e-5, at most six); false where its integer
// conversions would leave the range of int, which this writer leaves to it.
bool toRational(float f, quint32 *num, quint32 *den)
{
    constexpr float intLimit = 2147483648.0f;
    if (f <= 0) {
        *num = 0;
        *den = 1;
        return true;
    }
    const double inverse = 1.0 / f;
    if (inverse >= 2147483648.0)
        return false;
    if (double(int(inverse)) == inverse) {
        *num = 1;
        *den = quint32(int(f));
        return true;
    }
    if (f >= intLimit)
        return false;
    quint32 n = quint32(int(f));
    quint32 d = 1;
    while (std::fabs(f - float(n)) > 0.00001f && d < 1000000) {
        d *= 10;
        f *= 10;
        if (f >= intLimit)
            return false;
        n = quint32(int(f));
    }
    *num = n;
    *den = d;
    return true;
}

// A camera's rational as the encoder writes it: the conversion above, with
// the sign of a signed field put back on the numerator, and 0/1 for zero.
// Values the encoder was not seen to write so (below zero in an unsigned
// field, or below one with a whole inverse) are declined.
bool cameraRational(double value, bool isSigned, QByteArray *bytes)
{
    const float f = float(value);
    if (!std::isfinite(f) || (f < 0 && !isSigned))
        return false;
    if (f == 0) {
        put32(*bytes, 0);
        put32(*bytes, 1);
        return true;
    }
    const float magnitude = std::fabs(f);
    const double inverse = 1.0 / magnitude;
    if (magnitude < 1 && double(int(inverse)) == inverse)
        return false;
    quint32 num = 0;
    quint32 den = 0;
    if (!toRational(magnitude, &num, &den) || num > quint32(std::numeric_limits<qint32>::max()))
        return false;
    put32(*bytes, f < 0 ? quint32(-qint32(num)) : num);
    put32(*bytes, den);
    return true;
}

enum class Directory { First, Exif, Gps };

// An entry of the EXIF block before it is laid out: its directory, field
// and value bytes (little-endian).
struct Pending {
    Directory directory = Directory::First;
    quint16 tag = 0;
    FieldType type = Ascii;
    quint32 count = 0;
    QByteArray value;
};

// Whether the encoder's own version replaces `value` without a trace: the
// four characters of an EXIF version, the four numbers of a GPS version.
bool isReplacedVersion(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("GPS:VersionID")) {
        const QVariantList list = value.toList();
        return value.typeId() == QMetaType::QVariantList && list.size() == 4
               && std::all_of(list.cbegin(), list.cend(), [](const QVariant &v) {
                      return v.typeId() == QMetaType::Int && v.toInt() >= 0 && v.toInt() <= 255;
                  });
    }
    return value.typeId() == QMetaType::QString && value.toString().size() == 4
           && value.toString().toUtf8().size() == 4;
}

// A camera's entry as the encoder writes it; false for a name or a value
// it is not matched for.
bool cameraEntry(const QString &name, const QVariant &value, Pending *entry)
{
    const bool isGps = name.startsWith(QLatin1String("GPS:"));
    const auto matches = [&](const CameraTag &t) { return name == QLatin1String(t.name); };
    const CameraTag *tag = nullptr;
    if (isGps) {
        const auto found = std::find_if(std::begin(gpsTags), std::end(gpsTags), matches);
        tag = found == std::end(gpsTags) ? nullptr : found;
    } else {
        const auto found = std::find_if(std::begin(cameraTags), std::end(cameraTags), matches);
        tag = found == std::end(cameraTags) ? nullptr : found;
    }
    if (!tag)
        return false;
    entry->directory = isGps                                                 ? Directory::Gps
                       : tag->tag >= FirstExifTag && tag->tag <= LastExifTag ? Directory::Exif
                                                                             : Directory::First;
    entry->tag = tag->tag;
    entry->type = tag->type;
    const auto isInteger = [](const QVariant &v) {
        return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
               || v.typeId() == QMetaType::ULongLong;
    };
    switch (tag->type) {
    case Ascii: {
        if (value.typeId() != QMetaType::QString)
            return false;
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty() || text.contains('\0'))
            return false;
        entry->value = text + '\0';
        entry->count = quint32(entry->value.size());
        return true;
    }
    case Byte:
    case Short:
    case Long: {
        const qint64 limit = tag->type == Byte ? 0xFF : tag->type == Short ? 0xFFFF : std::numeric_limits<qint32>::max();
        if (!isInteger(value) || value.toLongLong() < 0 || value.toLongLong() > limit)
            return false;
        const quint32 n = quint32(value.toLongLong());
        if (tag->type == Byte)
            entry->value = QByteArray(1, char(n));
        else if (tag->type == Short)
            put16(entry->value, quint16(n));
        else
            put32(entry->value, n);
        entry->count = 1;
        return true;
    }
    case Rational:
    case SRational: {
        QVariantList values;
        if (tag->count == 1) {
            if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
                return false;
            values = {value};
        } else {
            // A list of whole numbers is handed over as integers, which the
            // encoder is not matched for.
            values = value.toList();
            if (value.typeId() != QMetaType::QVariantList || values.size() != tag->count
                || std::all_of(values.cbegin(), values.cend(), isInteger))
                return false;
        }
        for (const QVariant &v : values) {
            if (!isInteger(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
                return false;
            if (!cameraRational(v.toFloat(), tag->type == SRational, &entry->value))
                return false;
        }
        entry->count = quint32(values.size());
        return true;
    }
    default: return false;
    }
}

// Everything of the file but the pixels, as the plug-in's encoder writes it.
struct Plan {
    bool known = false;
    int quality = DefaultQuality;
    QByteArray comment;     // the description with its closing NUL; empty for none
    QByteArray exif;        // the APP1 body, "Exif\0\0" first
    QByteArray iptc;        // the APP13 body; empty for none
    int densityUnit = 0;    // JFIF: 0 none, 1 per inch, 2 per centimetre
    int xDensity = 1;
    int yDensity = 1;
};

// The quality of a "Compression" option the plug-in's encoder reads the same
// way; -1 for any other text.
int qualityOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return -1;
    const QString text = value.toString();
    if (!text.startsWith(QLatin1String("jpeg:")) || text.size() < 6 || text.size() > 8)
        return -1;
    const QStringView digits = QStringView(text).mid(5);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    return std::clamp(digits.toInt(), 1, 100);
}

Plan planFor(int width, int height, const ImageCodec::WriteSettings &settings)
{
    Plan plan;
    if (settings.iccProfile.size() > ProfileChunkBytes * MostProfileChunks)
        return plan;
    // The entries the plug-in would be handed, in that order: the first
    // directory's texts and the camera's entries; anything else declines.
    QList<QPair<const TextTag *, QByteArray>> texts; // in the order handed over
    std::vector<Pending> pending;
    bool hasGps = false;
    bool sawGpsVersion = false;
    const auto textOfValue = [](const QVariant &value) {
        if (value.typeId() != QMetaType::QString)
            return QByteArray();
        const QByteArray text = value.toString().toUtf8();
        return text.contains('\0') ? QByteArray() : text;
    };
    for (const auto &[name, value] : writtenAttributes(settings.metadata, QStringLiteral("jpeg"))) {
        const auto tag = std::find_if(std::begin(textTags), std::end(textTags),
                                      [&](const TextTag &t) { return name == QLatin1String(t.name); });
        if (tag != std::end(textTags)) {
            const QByteArray text = textOfValue(value);
            if (text.isEmpty())
                return plan;
            texts.append({tag, text});
            pending.push_back({Directory::First, tag->exifTag, Ascii, quint32(text.size() + 1), text + '\0'});
            continue;
        }
        if (std::any_of(std::begin(replacedVersions), std::end(replacedVersions),
                        [&](const char *version) { return name == QLatin1String(version); })) {
            if (!isReplacedVersion(name, value))
                return plan;
            sawGpsVersion = sawGpsVersion || name == QLatin1String("GPS:VersionID");
            continue;
        }
        Pending entry;
        if (!cameraEntry(name, value, &entry))
            return plan;
        hasGps = hasGps || entry.directory == Directory::Gps;
        pending.push_back(entry);
    }
    // Two names of one tag: which the encoder keeps is not matched here.
    for (size_t i = 0; i < pending.size(); ++i) {
        for (size_t j = i + 1; j < pending.size(); ++j) {
            if (pending[i].tag == pending[j].tag && (pending[i].directory == Directory::Gps) == (pending[j].directory == Directory::Gps))
                return plan;
        }
    }
    // A GPS version alone makes no GPS directory this writer knows.
    if (sawGpsVersion && !hasGps)
        return plan;
    const auto textOf = [&](const char *name) -> QByteArray {
        for (const auto &[tag, text] : texts) {
            if (qstrcmp(tag->name, name) == 0)
                return text;
        }
        return {};
    };
    const QByteArray software = softwareName().toUtf8();

    for (auto it = settings.options.cbegin(); it != settings.options.cend(); ++it) {
        if (it.key() == QLatin1String("oiio:BitsPerSample") || it.key() == QLatin1String("compressed"))
            continue; // not handed to the encoder
        if (it.key() != QLatin1String("Compression"))
            return plan;
        plan.quality = qualityOf(it.value());
        if (plan.quality < 0)
            return plan;
    }

    // The EXIF block: the first directory's entries in the order they were
    // handed over, its data before the directories, the EXIF directory
    // sorted by tag after the first one.
    QByteArray data;
    std::vector<DirEntry> first;
    std::vector<DirEntry> exif;
    std::vector<DirEntry> gps;
    const auto ascii = [&](quint16 tag, const QByteArray &text) {
        const QByteArray value = text + '\0';
        first.push_back(entry(tag, Ascii, quint32(value.size()), value, data));
    };
    const auto number = [](quint32 value, int bytes) {
        QByteArray b;
        if (bytes == 2)
            put16(b, quint16(value));
        else
            put32(b, value);
        return b;
    };
    for (const Pending &e : pending) {
        std::vector<DirEntry> &directory =
            e.directory == Directory::First ? first : e.directory == Directory::Exif ? exif : gps;
        directory.push_back(entry(e.tag, e.type, e.count, e.value, data));
    }
    first.push_back(entry(0x0112, Short, 1, number(1, 2), data)); // orientation
    exif.push_back(entry(0xA002, Long, 1, number(quint32(width), 4), data));
    exif.push_back(entry(0xA003, Long, 1, number(quint32(height), 4), data));
    ascii(0x0131, software);
    if (settings.resolution > 0) {
        const float resolution = float(settings.resolution);
        quint32 num = 0;
        quint32 den = 0;
        if (!std::isfinite(resolution) || !toRational(resolution, &num, &den))
            return plan;
        QByteArray rational;
        put32(rational, num);
        put32(rational, den);
        first.push_back(entry(0x011A, Rational, 1, rational, data));
        first.push_back(entry(0x011B, Rational, 1, rational, data));
        // The unit goes to the JFIF header only: the library's EXIF block
        // takes no text for it.
        plan.densityUnit = settings.resolutionUnit == ImageData::Centimeters ? 2 : 1;
        plan.xDensity = plan.yDensity = std::clamp(int(resolution + 0.5f), 1, 65535);
    }
    exif.push_back(entry(0x9000, Undefined, 4, QByteArray("0230"), data));
    exif.push_back(entry(0xA000, Undefined, 4, QByteArray("0100"), data));
    exif.push_back(entry(0x9101, Undefined, 4, QByteArray("\1\2\3\0", 4), data));
    const auto byTag = [](const DirEntry &a, const DirEntry &b) { return a.tag < b.tag; };
    std::stable_sort(exif.begin(), exif.end(), byTag);
    if (hasGps) {
        gps.push_back(entry(0x0000, Byte, 4, QByteArray("\2\2\0\0", 4), data));
        std::stable_sort(gps.begin(), gps.end(), byTag);
    }

    const quint32 firstOffset = quint32(TiffHeaderBytes + data.size());
    const quint32 exifOffset = firstOffset + 2 + 12 * quint32(first.size() + (hasGps ? 2 : 1)) + 4;
    first.push_back(entry(0x8769, Long, 1, number(exifOffset, 4), data));
    if (hasGps)
        first.push_back(entry(0x8825, Long, 1, number(exifOffset + 2 + 12 * quint32(exif.size()) + 4, 4), data));
    QByteArray tiff("II*\0", 4);
    put32(tiff, firstOffset);
    tiff.append(data);
    put16(tiff, quint16(first.size()));
    for (const DirEntry &e : first)
        tiff.append(e.bytes);
    put32(tiff, 0);
    put16(tiff, quint16(exif.size()));
    for (const DirEntry &e : exif)
        tiff.append(e.bytes);
    put32(tiff, 0);
    if (hasGps) {
        put16(tiff, quint16(gps.size()));
        for (const DirEntry &e : gps)
            tiff.append(e.bytes);
        put32(tiff, 0);
    }
    if (tiff.size() > LongestBlock)
        return plan;
    plan.exif = QByteArray("Exif\0\0", 6) + tiff;

    // IPTC records: tag, 16-bit length, the text.
    QByteArray records;
    for (const auto &record : iptcOrder) {
        const QByteArray text = qstrcmp(record.name, "Software") == 0 ? software : textOf(record.name);
        if (text.isEmpty())
            continue;
        records.append('\x1c').append('\x02').append(char(record.record));
        records.append(char(text.size() >> 8)).append(char(text.size() & 0xFF)).append(text);
    }
    if (records.size() > LongestBlock)
        return plan;
    if (!records.isEmpty()) {
        plan.iptc = QByteArray("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0", 24);
        plan.iptc.append(char((records.size() >> 8) & 0xFF)).append(char(records.size() & 0xFF)).append(records);
    }

    const QByteArray description = textOf("ImageDescription");
    if (!description.isEmpty())
        plan.comment = description + '\0';
    plan.known = true;
    return plan;
}

// The pixels as the plug-in hands them to its encoder: alpha dropped, 8 bits.
cv::Mat encoderPixels(const cv::Mat &source)
{
    cv::Mat pixels = source;
    if (pixels.channels() == 4) {
        cv::Mat rgb;
        cv::cvtColor(pixels, rgb, cv::COLOR_RGBA2RGB);
        pixels = rgb;
    }
    return ImageCodec::parts::convertDepth(pixels, CV_8U);
}

// ---- the codec library ------------------------------------------------------

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// Compressed bytes go to the checked file in blocks.
struct Destination {
    jpeg_destination_mgr pub;
    CheckedFile *file = nullptr;
    std::vector<JOCTET> buffer;
    std::vector<JOCTET> marker; // one colour-profile chunk
};

void startDestination(j_compress_ptr info)
{
    auto *d = reinterpret_cast<Destination *>(info->dest);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}

boolean flushDestination(j_compress_ptr info)
{
    auto *d = reinterpret_cast<Destination *>(info->dest);
    (void)d->file->write(d->buffer.data(), d->buffer.size());
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
    return TRUE;
}

void endDestination(j_compress_ptr info)
{
    auto *d = reinterpret_cast<Destination *>(info->dest);
    (void)d->file->write(d->buffer.data(), d->buffer.size() - d->pub.free_in_buffer);
}

enum class Outcome { Written, Cancelled, Failed };

// The part a jump of the library may leave: it owns no object with a
// destructor. Markers and settings in the order the plug-in's encoder uses.
Outcome compress(jpeg_compress_struct &info, ErrorManager &errors, Destination &destination, const cv::Mat &pixels,
                 const Plan &plan, const QByteArray &icc, const ImageCodec::Progress &progress)
{
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return Outcome::Failed;
    }
    jpeg_create_compress(&info);
    destination.pub.init_destination = startDestination;
    destination.pub.empty_output_buffer = flushDestination;
    destination.pub.term_destination = endDestination;
    info.dest = &destination.pub;
    info.image_width = JDIMENSION(pixels.cols);
    info.image_height = JDIMENSION(pixels.rows);
    info.input_components = pixels.channels();
    info.in_color_space = pixels.channels() == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.density_unit = UINT8(plan.densityUnit);
    info.X_density = UINT16(plan.xDensity);
    info.Y_density = UINT16(plan.yDensity);
    info.write_JFIF_header = TRUE;
    jpeg_set_quality(&info, plan.quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    const auto marker = [&](int code, const char *bytes, qsizetype size) {
        jpeg_write_marker(&info, code, reinterpret_cast<const JOCTET *>(bytes), unsigned(size));
    };
    if (!plan.comment.isEmpty())
        marker(JPEG_COM, plan.comment.constData(), plan.comment.size());
    marker(JPEG_APP0 + 1, plan.exif.constData(), plan.exif.size());
    if (!plan.iptc.isEmpty())
        marker(JPEG_APP0 + 13, plan.iptc.constData(), plan.iptc.size());
    // The profile in chunks numbered from 1, each stating how many there
    // are; planFor declines a profile of more chunks than a byte counts.
    const qsizetype chunks = (icc.size() + ProfileChunkBytes - 1) / ProfileChunkBytes;
    for (qsizetype i = 0; i < chunks; ++i) {
        const qsizetype at = i * ProfileChunkBytes;
        const qsizetype size = std::min(ProfileChunkBytes, icc.size() - at);
        JOCTET *chunk = destination.marker.data();
        std::memcpy(chunk, "ICC_PROFILE", 12);
        chunk[12] = JOCTET(i + 1);
        chunk[13] = JOCTET(chunks);
        std::memcpy(chunk + 14, icc.constData() + at, size_t(size));
        jpeg_write_marker(&info, JPEG_APP0 + 2, chunk, unsigned(14 + size));
    }

    // The plug-in's progress: 0 first, the first row of each block of rows
    // once the block is written, 1 at the end; true at any of them cancels.
    const int height = pixels.rows;
    bool cancelled = progress && progress(0.0);
    for (int y = 0; y < height && !cancelled; y += ProgressRows) {
        const int end = std::min(height, y + ProgressRows);
        while (int(info.next_scanline) < end) {
            JSAMPROW row = const_cast<JSAMPROW>(pixels.ptr<JSAMPLE>(int(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        cancelled = progress && progress(double(float(y) / float(height)));
    }
    if (!cancelled)
        cancelled = progress && progress(1.0);
    if (cancelled) {
        jpeg_destroy_compress(&info);
        return Outcome::Cancelled;
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return Outcome::Written;
}

} // namespace

bool canWrite(const ImageData &image, const ImageCodec::WriteSettings &settings)
{
    const cv::Mat &pixels = image.pixels();
    const int channels = pixels.channels();
    const int depth = pixels.depth();
    if (pixels.empty() || pixels.dims != 2 || (channels != 1 && channels != 3 && channels != 4)
        || (depth != CV_8U && depth != CV_16U && depth != CV_32F) || pixels.cols > JPEG_MAX_DIMENSION
        || pixels.rows > JPEG_MAX_DIMENSION)
        return false;
    return planFor(pixels.cols, pixels.rows, settings).known;
}

QString write(const ImageData &image, const QString &path, QByteArray *memory, const ImageCodec::WriteSettings &settings,
              const ImageCodec::Progress &progress, bool *wasCancelled)
{
    if (wasCancelled)
        *wasCancelled = false;
    const cv::Mat pixels = encoderPixels(image.pixels());
    const Plan plan = planFor(pixels.cols, pixels.rows, settings);
    if (!plan.known)
        return QStringLiteral("The image could not be encoded.");

    CheckedFile file;
    if (memory)
        file.openInMemory();
    else if (!file.open(path))
        return file.errorText();
    Destination destination;
    destination.file = &file;
    destination.buffer.resize(1 << 16);
    destination.marker.resize(14 + ProfileChunkBytes);
    jpeg_compress_struct info {};
    ErrorManager errors {};
    const Outcome outcome = compress(info, errors, destination, pixels, plan, settings.iccProfile, progress);
    const bool finished = file.finish();
    if (outcome == Outcome::Cancelled) {
        if (wasCancelled)
            *wasCancelled = true;
        return QStringLiteral("Saving was cancelled.");
    }
    if (!finished)
        return file.errorText();
    if (outcome == Outcome::Failed)
        return QStringLiteral("The image could not be encoded.");
    if (memory) {
        *memory = file.takeBytes();
        return {};
    }
    // What lies on the disk is what the encoder wrote, whole.
    return ImageCodec::checkWrittenFile(path, settings.format, qint64(file.size()));
}

} // namespace JpegWriter
