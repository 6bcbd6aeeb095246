#include "ExifBlock.h"

#include <QVariantList>

#include <algorithm>
#include <cstring>

namespace ExifBlock {

namespace {

// How the library turns an entry into metadata.
enum class Kind {
    Value,      // by the entry's own field type: see Reader::value
    Skipped,    // known, and left out
    FourChars,  // a version: its four bytes as text, whatever the field type
    FourBytes,  // a version: its four bytes as four numbers
    MakerNote,  // left out, but decoded by the library for one maker
};

struct Tag {
    quint16 tag;
    const char *name;
    Kind kind = Kind::Value;
};

// The first directory, the EXIF directory and the interoperability
// directory share one table, as the library reads them.
constexpr Tag cameraTags[] = {
    {0x0100, "Exif:ImageWidth", Kind::Skipped},
    {0x0101, "Exif:ImageLength", Kind::Skipped},
    {0x0102, "Exif:BitsPerSample", Kind::Skipped},
    {0x0103, "Exif:Compression", Kind::Skipped},
    {0x0106, "Exif:Photometric", Kind::Skipped},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0112, "Orientation"},
    {0x0115, "Exif:SamplesPerPixel", Kind::Skipped},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x011C, "Exif:PlanarConfig", Kind::Skipped},
    {0x0128, "ResolutionUnit"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x0212, "Exif:YCbCrSubsampling"},
    {0x0213, "Exif:YCbCrPositioning"},
    {0x8298, "Copyright"},
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x8822, "Exif:ExposureProgram"},
    {0x8824, "Exif:SpectralSensitivity"},
    // The library knows this tag by two names and reads it by the later one.
    {0x8827, "Exif:PhotographicSensitivity"},
    {0x8828, "Exif:OECF", Kind::Skipped},
    {0x8830, "Exif:SensitivityType"},
    {0x8831, "Exif:StandardOutputSensitivity"},
    {0x8832, "Exif:RecommendedExposureIndex"},
    {0x8833, "Exif:ISOSpeed"},
    {0x8834, "Exif:ISOSpeedLatitudeyyy"},
    {0x8835, "Exif:ISOSpeedLatitudezzz"},
    {0x9000, "Exif:ExifVersion", Kind::FourChars},
    {0x9003, "Exif:DateTimeOriginal"},
    {0x9004, "Exif:DateTimeDigitized"},
    {0x9010, "Exif:OffsetTime"},
    {0x9011, "Exif:OffsetTimeOriginal"},
    {0x9012, "Exif:OffsetTimeDigitized"},
    {0x9101, "Exif:ComponentsConfiguration"},
    {0x9102, "Exif:CompressedBitsPerPixel"},
    {0x9201, "Exif:ShutterSpeedValue"},
    {0x9202, "Exif:ApertureValue"},
    {0x9203, "Exif:BrightnessValue"},
    {0x9204, "Exif:ExposureBiasValue"},
    {0x9205, "Exif:MaxApertureValue"},
    {0x9206, "Exif:SubjectDistance"},
    {0x9207, "Exif:MeteringMode"},
    {0x9208, "Exif:LightSource"},
    {0x9209, "Exif:Flash"},
    {0x920A, "Exif:FocalLength"},
    {0x9212, "Exif:SecurityClassification"},
    {0x9213, "Exif:ImageHistory"},
    {0x9214, "Exif:SubjectArea", Kind::Skipped},
    {0x927C, "Exif:MakerNote", Kind::MakerNote},
    {0x9286, "Exif:UserComment"},
    {0x9290, "Exif:SubsecTime"},
    {0x9291, "Exif:SubsecTimeOriginal"},
    {0x9292, "Exif:SubsecTimeDigitized"},
    {0x9400, "Exif:Temperature"},
    {0x9401, "Exif:Humidity"},
    {0x9402, "Exif:Pressure"},
    {0x9403, "Exif:WaterDepth"},
    {0x9404, "Exif:Acceleration"},
    {0x9405, "Exif:CameraElevationAngle"},
    {0xA000, "Exif:FlashPixVersion", Kind::FourChars},
    {0xA001, "Exif:ColorSpace"},
    {0xA002, "Exif:PixelXDimension"},
    {0xA003, "Exif:PixelYDimension"},
    {0xA004, "Exif:RelatedSoundFile"},
    {0xA20B, "Exif:FlashEnergy"},
    {0xA20C, "Exif:SpatialFrequencyResponse", Kind::Skipped},
    {0xA20E, "Exif:FocalPlaneXResolution"},
    {0xA20F, "Exif:FocalPlaneYResolution"},
    {0xA210, "Exif:FocalPlaneResolutionUnit"},
    {0xA214, "Exif:SubjectLocation"},
    {0xA215, "Exif:ExposureIndex"},
    {0xA217, "Exif:SensingMethod"},
    {0xA300, "Exif:FileSource"},
    {0xA301, "Exif:SceneType"},
    {0xA302, "Exif:CFAPattern", Kind::Skipped},
    {0xA401, "Exif:CustomRendered"},
    {0xA402, "Exif:ExposureMode"},
    {0xA403, "Exif:WhiteBalance"},
    {0xA404, "Exif:DigitalZoomRatio"},
    {0xA405, "Exif:FocalLengthIn35mmFilm"},
    {0xA406, "Exif:SceneCaptureType"},
    {0xA407, "Exif:GainControl"},
    {0xA408, "Exif:Contrast"},
    {0xA409, "Exif:Saturation"},
    {0xA40A, "Exif:Sharpness"},
    {0xA40B, "Exif:DeviceSettingDescription", Kind::Skipped},
    {0xA40C, "Exif:SubjectDistanceRange"},
    {0xA420, "Exif:ImageUniqueID"},
    {0xA430, "Exif:CameraOwnerName"},
    {0xA431, "Exif:BodySerialNumber"},
    {0xA432, "Exif:LensSpecification"},
    {0xA433, "Exif:LensMake"},
    {0xA434, "Exif:LensModel"},
    {0xA435, "Exif:LensSerialNumber"},
    {0xA500, "Exif:Gamma"},
};

constexpr Tag gpsTags[] = {
    {0, "GPS:VersionID", Kind::FourBytes},
    {1, "GPS:LatitudeRef"},
    {2, "GPS:Latitude"},
    {3, "GPS:LongitudeRef"},
    {4, "GPS:Longitude"},
    {5, "GPS:AltitudeRef"},
    {6, "GPS:Altitude"},
    {7, "GPS:TimeStamp"},
    {8, "GPS:Satellites"},
    {9, "GPS:Status"},
    {10, "GPS:MeasureMode"},
    {11, "GPS:DOP"},
    {12, "GPS:SpeedRef"},
    {13, "GPS:Speed"},
    {14, "GPS:TrackRef"},
    {15, "GPS:Track"},
    {16, "GPS:ImgDirectionRef"},
    {17, "GPS:ImgDirection"},
    {18, "GPS:MapDatum"},
    {19, "GPS:DestLatitudeRef"},
    {20, "GPS:DestLatitude"},
    {21, "GPS:DestLongitudeRef"},
    {22, "GPS:DestLongitude"},
    {23, "GPS:DestBearingRef"},
    {24, "GPS:DestBearing"},
    {25, "GPS:DestDistanceRef"},
    {26, "GPS:DestDistance"},
    {27, "GPS:ProcessingMethod"},
    {28, "GPS:AreaInformation"},
    {29, "GPS:DateStamp"},
    {30, "GPS:Differential"},
    {31, "GPS:HPositioningError"},
};

// Directory pointers, followed from any directory.
constexpr quint16 ExifPointer = 0x8769;
constexpr quint16 GpsPointer = 0x8825;
constexpr quint16 InteropPointer = 0xA005;

// The library skips a GPS directory that claims more entries than there
// are GPS tags (seen with a count in the wrong byte order).
constexpr int MostGpsEntries = 32;
// Bounds no camera comes near; beyond them the block is declined rather
// than read for long.
constexpr int MostDirectoryDepth = 8;
constexpr int MostEntriesRead = 20000;
// Longer arrays reach the library's metadata but not ours: they are kept
// as present without a value.
constexpr qint64 MostArrayValues = 16;

enum FieldType : quint16 {
    Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7,
    SShort = 8, SLong = 9, SRational = 10, Float = 11, Double = 12, Ifd = 13,
};

// Bytes of one value of a field type; 0 for a type TIFF does not define.
int typeBytes(quint16 type)
{
    static constexpr int bytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(bytes) ? bytes[type] : 0;
}

template<std::size_t N>
const Tag *find(const Tag (&table)[N], quint16 tag)
{
    const auto it = std::lower_bound(std::begin(table), std::end(table), tag,
                                     [](const Tag &row, quint16 t) { return row.tag < t; });
    return it != std::end(table) && it->tag == tag ? it : nullptr;
}

class Reader
{
public:
    Reader(QByteArrayView tiff, Entries &entries)
        : m_bytes(reinterpret_cast<const uchar *>(tiff.data())), m_size(tiff.size()), m_entries(entries)
    {
    }

    bool read()
    {
        if (m_size < 8)
            return false;
        if (m_bytes[0] == 'I' && m_bytes[1] == 'I')
            m_little = true;
        else if (m_bytes[0] == 'M' && m_bytes[1] == 'M')
            m_little = false;
        else
            return false;
        const quint32 first = u32(m_bytes + 4);
        // The first directory must fit whole: the library reads nothing of
        // one that does not.
        if (qint64(first) + 2 > m_size)
            return false;
        const int count = u16(m_bytes + first);
        if (qint64(first) + 2 + 12 * qint64(count) > m_size)
            return false;
        if (!readDirectory(first, count, Table::Camera, 0))
            return false;
        if (m_makerNote) {
            // The library decodes one maker's notes into entries of its own.
            const QVariant make = m_entries.values.value(QStringLiteral("Make"));
            if (make.typeId() == QMetaType::QString
                && make.toString().compare(QLatin1String("Canon"), Qt::CaseInsensitive) == 0)
                return false;
        }
        return true;
    }

private:
    enum class Table { Camera, Gps };

    quint16 u16(const uchar *p) const { return m_little ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]); }
    quint32 u32(const uchar *p) const
    {
        return m_little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                        : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }

    bool readDirectory(quint32 offset, int count, Table table, int depth)
    {
        if (depth > MostDirectoryDepth)
            return false;
        for (int i = 0; i < count; ++i) {
            const qint64 at = qint64(offset) + 2 + 12 * qint64(i);
            // The library leaves out an entry that reaches the block's last
            // byte, and every one after it.
            if (at + 12 >= m_size)
                break;
            if (++m_entriesRead > MostEntriesRead)
                return false;
            if (!readEntry(m_bytes + at, table, depth))
                return false;
        }
        return true;
    }

    bool readEntry(const uchar *entry, Table table, int depth)
    {
        const quint16 tag = u16(entry);
        if (tag == ExifPointer || tag == GpsPointer || tag == InteropPointer) {
            const quint32 offset = u32(entry + 8);
            if (qint64(offset) >= m_size || m_seen.contains(offset))
                return true;
            m_seen.insert(offset);
            if (qint64(offset) + 2 > m_size)
                return false; // the library reads past the block here
            const int count = u16(m_bytes + offset);
            if (tag == GpsPointer && count > MostGpsEntries)
                return true;
            return readDirectory(offset, count, tag == GpsPointer ? Table::Gps : Table::Camera, depth + 1);
        }
        const Tag *row = table == Table::Gps ? find(gpsTags, tag) : find(cameraTags, tag);
        if (!row || row->kind == Kind::Skipped)
            return true;
        const QString name = QString::fromLatin1(row->name);
        if (m_entries.present.contains(name))
            return true;

        const quint16 type = u16(entry + 2);
        const quint32 count = u32(entry + 4);
        const qint64 length = qint64(typeBytes(type)) * count;
        switch (row->kind) {
        case Kind::Skipped: return true;
        case Kind::MakerNote:
            if (typeBytes(type) == 0 || length > 4)
                m_makerNote = true;
            return true;
        case Kind::FourChars: {
            if (typeBytes(type) == 0 || length != 4)
                return true;
            put(name, textOf(entry + 8, 4));
            return true;
        }
        case Kind::FourBytes: {
            if (typeBytes(type) == 0 || length != 4)
                return true;
            put(name, QVariantList{int(entry[8]), int(entry[9]), int(entry[10]), int(entry[11])});
            return true;
        }
        case Kind::Value: break;
        }
        return value(name, entry, type, count, length);
    }

    // The values of an entry, by its field type as the file states it: text,
    // unsigned 16- and 32-bit numbers, one unsigned byte, and rationals as the
    // library's single-precision quotient. Other types are left out. More
    // than one value make a list.
    bool value(const QString &name, const uchar *entry, quint16 type, quint32 count, qint64 length)
    {
        if (type != Ascii && type != Short && type != Long && type != Rational && type != SRational
            && !(type == Byte && count == 1))
            return true;
        if (length == 0)
            return true;
        const uchar *data = entry + 8;
        if (length > 4) {
            const quint32 offset = u32(entry + 8);
            if (qint64(offset) + length > m_size)
                return true; // left out by the library too
            data = m_bytes + offset;
        }
        if (type == Ascii) {
            put(name, textOf(data, length));
            return true;
        }
        if (type == Byte) {
            put(name, int(data[0]));
            return true;
        }
        if (count > MostArrayValues) {
            m_entries.present.insert(name);
            return true;
        }
        QVariantList values;
        for (quint32 i = 0; i < count; ++i) {
            switch (type) {
            case Short: values.append(int(u16(data + 2 * i))); break;
            case Long: values.append(qint64(u32(data + 4 * i))); break;
            case Rational:
            case SRational: {
                const quint32 num = u32(data + 8 * i);
                const quint32 den = u32(data + 8 * i + 4);
                // The library's quotient is infinite or not a number: such an
                // entry can be neither compared nor written back.
                if (den == 0)
                    return false;
                const double quotient = type == Rational ? double(num) / double(den)
                                                         : double(qint32(num)) / double(qint32(den));
                values.append(double(float(quotient)));
                break;
            }
            }
        }
        put(name, count == 1 ? values.first() : QVariant(values));
        return true;
    }

    // Text as the library keeps it: up to the first NUL, read as UTF-8.
    static QString textOf(const uchar *data, qint64 length)
    {
        const auto *text = reinterpret_cast<const char *>(data);
        const void *nul = std::memchr(text, 0, size_t(length));
        return QString::fromUtf8(text, nul ? static_cast<const char *>(nul) - text : length);
    }

    void put(const QString &name, const QVariant &value)
    {
        m_entries.present.insert(name);
        m_entries.values.insert(name, value);
    }

    const uchar *m_bytes;
    qint64 m_size;
    Entries &m_entries;
    bool m_little = true;
    bool m_makerNote = false;
    int m_entriesRead = 0;
    QSet<quint32> m_seen;
};

} // namespace

bool read(QByteArrayView tiff, Entries &entries)
{
    return Reader(tiff, entries).read();
}

int orientation(QByteArrayView tiff)
{
    Entries entries;
    if (!read(tiff, entries))
        return -1;
    if (!entries.present.contains(QStringLiteral("Orientation")))
        return 1;
    const QVariant value = entries.values.value(QStringLiteral("Orientation"));
    if (value.typeId() != QMetaType::Int)
        return -1;
    const int orientation = value.toInt();
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

} // namespace ExifBlock
