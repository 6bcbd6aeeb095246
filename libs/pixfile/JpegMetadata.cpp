#include "JpegMetadata.h"

#include "ExifBlock.h"
#include "FileNames.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <map>

namespace JpegMetadata {

namespace {

int be16(const uchar *p)
{
    return int(p[0]) << 8 | int(p[1]);
}

// The sampling word of a YCbCr frame whose two chroma planes are sampled
// once per block: by the luma plane's factors. An empty word where the
// image library names none, and "?" for a layout not read here.
QString subsamplingOf(int h, int v)
{
    if (h == 1 && v == 1)
        return QStringLiteral("4:4:4");
    if (h == 2 && v == 1)
        return QStringLiteral("4:2:2");
    if (h == 2 && v == 2)
        return QStringLiteral("4:2:0");
    if (h == 4 && v == 1)
        return QStringLiteral("4:1:1");
    if (h == 1 && v == 2)
        return QString();
    return QStringLiteral("?");
}

// The IPTC records the writers make, under the image library's names: its
// own name, and the plain name it also fills when nothing did before.
struct IptcRecord {
    int record;
    const char *name;
    const char *plainName;
    bool repeated; // the library joins repeated records with "; "
};
constexpr IptcRecord iptcRecords[] = {
    {65, "IPTC:OriginatingProgram", "Software", false},
    {80, "IPTC:Creator", "Artist", true},
    {116, "IPTC:CopyrightNotice", "Copyright", false},
    {120, "IPTC:Caption", "ImageDescription", false},
};

void put(ExifBlock::Entries &entries, const QString &name, const QVariant &value)
{
    entries.present.insert(name);
    entries.values.insert(name, value);
}

// The IPTC records of a Photoshop block laid out as the writers lay it: the
// records' resource first, no text with a NUL, no repeated record's text
// with surrounding blanks (the library strips those). False for anything
// else.
bool readIptc(const uchar *data, int n, ExifBlock::Entries &entries)
{
    static const QByteArrayView head("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0", 24);
    if (n < 26 || QByteArrayView(data, 24) != head)
        return false;
    int left = be16(data + 24);
    if (26 + left > n)
        return false;
    const uchar *p = data + 26;
    while (left > 0) {
        if (left < 5 || p[0] != 0x1C || p[1] != 0x02)
            return false;
        const int length = be16(p + 3);
        if (length > left - 5)
            return false;
        const IptcRecord *row = std::find_if(std::begin(iptcRecords), std::end(iptcRecords),
                                             [&](const IptcRecord &r) { return r.record == p[2]; });
        const QByteArrayView bytes(p + 5, length);
        if (row == std::end(iptcRecords) || bytes.contains('\0'))
            return false;
        const QString text = QString::fromUtf8(bytes);
        if (row->repeated && text != text.trimmed())
            return false;
        const QString name = QString::fromLatin1(row->name);
        QString value = text;
        if (row->repeated && entries.present.contains(name)) {
            const QVariant old = entries.values.value(name);
            if (old.typeId() != QMetaType::QString)
                return false;
            if (!old.toString().isEmpty())
                value = old.toString() + QStringLiteral("; ") + text;
        }
        put(entries, name, value);
        const QString plain = QString::fromLatin1(row->plainName);
        if (!entries.present.contains(plain))
            put(entries, plain, text);
        p += 5 + length;
        left -= 5 + length;
    }
    return true;
}

} // namespace

Result parse(QByteArrayView view)
{
    Result result;
    const auto *bytes = reinterpret_cast<const uchar *>(view.data());
    const qsizetype size = view.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return result;

    bool sawJfif = false;
    int densityUnit = 0; // as the decoder reports them without a JFIF header
    int xDensity = 1;
    int yDensity = 1;
    bool sawComment = false;
    bool sawExif = false;
    bool sawFrame = false;
    int componentIds[3] = {};
    int luma = 0;             // the first component's sampling factors, h << 4 | v
    bool chromaSingle = true; // the other components sampled once per block
    int iccCount = 0;
    std::map<int, QByteArray> iccChunks;
    ExifBlock::Entries entries;

    qsizetype pos = 2;
    for (;;) {
        if (pos + 4 > size || bytes[pos] != 0xFF)
            return result;
        const int marker = bytes[pos + 1];
        if (marker == 0xDA) // the first scan: every marker before it was read
            break;
        const int length = be16(bytes + pos + 2);
        if (length < 2 || pos + 2 + length > size)
            return result;
        const uchar *data = bytes + pos + 4;
        const int n = length - 2;
        switch (marker) {
        case 0xE0: { // JFIF, without a thumbnail
            if (sawJfif || n < 14 || QByteArrayView(data, 5) != QByteArrayView("JFIF\0", 5) || data[12] || data[13])
                return result;
            sawJfif = true;
            densityUnit = data[7];
            xDensity = be16(data + 8);
            yDensity = be16(data + 10);
            break;
        }
        case 0xE1: { // one EXIF block
            if (sawExif || n < 6 || QByteArrayView(data, 6) != QByteArrayView("Exif\0\0", 6))
                return result;
            sawExif = true;
            if (!ExifBlock::read(QByteArrayView(data + 6, n - 6), entries))
                return result;
            break;
        }
        case 0xED: // IPTC records
            if (!readIptc(data, n, entries))
                return result;
            break;
        case 0xE2: { // a chunk of the colour profile, or the multi-picture index
            if (n >= 4 && QByteArrayView(data, 4) == QByteArrayView("MPF\0", 4))
                break;
            if (n < 14 || QByteArrayView(data, 12) != QByteArrayView("ICC_PROFILE\0", 12))
                return result;
            const int sequence = data[12];
            const int count = data[13];
            if (count == 0 || sequence == 0 || sequence > count || (iccCount && count != iccCount)
                || iccChunks.count(sequence))
                return result;
            iccCount = count;
            iccChunks[sequence] = QByteArray(reinterpret_cast<const char *>(data) + 14, n - 14);
            break;
        }
        case 0xFE: { // one comment: its text up to a NUL, unless a description came first
            if (sawComment || n == 0)
                return result;
            sawComment = true;
            const QString description = QStringLiteral("ImageDescription");
            if (entries.present.contains(description)) {
                if (entries.values.value(description).typeId() != QMetaType::QString)
                    return result;
                break;
            }
            const QByteArrayView text(data, n);
            const qsizetype nul = text.indexOf('\0');
            put(entries, description, QString::fromUtf8(nul < 0 ? text : text.first(nul)));
            break;
        }
        case 0xC0: // baseline, extended and progressive Huffman frames of 8 bits
        case 0xC1:
        case 0xC2: {
            if (sawFrame || n < 6)
                return result;
            sawFrame = true;
            const int components = data[5];
            if (data[0] != 8 || (components != 1 && components != 3) || n < 6 + 3 * components)
                return result;
            result.height = be16(data + 1);
            result.width = be16(data + 3);
            result.channels = components;
            for (int c = 0; c < components; ++c) {
                const uchar *component = data + 6 + 3 * c;
                componentIds[c] = component[0];
                if (c == 0)
                    luma = component[1];
                else
                    chromaSingle = chromaSingle && component[1] == 0x11;
            }
            break;
        }
        case 0xC4: // Huffman tables
        case 0xDB: // quantisation tables
        case 0xDD: // restart interval
            break;
        default: // XMP, Adobe and every other marker
            return result;
        }
        pos += 2 + length;
    }
    if (!sawFrame || result.width <= 0 || result.height <= 0)
        return result;
    if (result.channels == 3) {
        // YCbCr, as the decoder takes it: with the JFIF header or the usual
        // component numbers.
        if (!sawJfif && !(componentIds[0] == 1 && componentIds[1] == 2 && componentIds[2] == 3))
            return result;
        if (!chromaSingle)
            return result;
        const QString word = subsamplingOf(luma >> 4, luma & 15);
        if (word == QLatin1String("?"))
            return result;
        if (!word.isEmpty())
            put(entries, QStringLiteral("jpeg:subsampling"), word);
    }

    // The density, after the other markers as the library takes it: a JFIF
    // density of 2 or more replaces the EXIF resolution, and the JFIF unit
    // (none without the header) replaces the EXIF unit whenever there is a
    // resolution.
    const bool noDensity = densityUnit == 0 && xDensity == 1 && yDensity == 1;
    if (!noDensity && (densityUnit > 2 || xDensity < 2 || yDensity < 2))
        return result;
    if (!noDensity) {
        put(entries, QStringLiteral("XResolution"), double(float(xDensity)));
        put(entries, QStringLiteral("YResolution"), double(float(yDensity)));
        if (xDensity != yDensity)
            put(entries, QStringLiteral("PixelAspectRatio"), double(float(xDensity) / float(yDensity)));
    }
    if (entries.present.contains(QStringLiteral("XResolution"))) {
        static const char *const units[] = {"none", "in", "cm"};
        put(entries, QStringLiteral("ResolutionUnit"), QString::fromLatin1(units[densityUnit]));
    }
    // What the reader takes from the entries must be what the library takes:
    // a resolution and an orientation of one number, a unit in words.
    const auto presentAs = [&](const char *name, int type) {
        const QString key = QString::fromLatin1(name);
        return !entries.present.contains(key) || entries.values.value(key).typeId() == type;
    };
    if (!presentAs("XResolution", QMetaType::Double) || !presentAs("YResolution", QMetaType::Double)
        || !presentAs("ResolutionUnit", QMetaType::QString) || !presentAs("Orientation", QMetaType::Int))
        return result;
    const int orientation = entries.values.value(QStringLiteral("Orientation"), 1).toInt();
    if (orientation < 1 || orientation > 8)
        return result;
    if (iccCount) {
        if (int(iccChunks.size()) != iccCount)
            return result;
        for (const auto &chunk : iccChunks)
            result.iccProfile += chunk.second;
    }
    result.metadata = entries.values;
    result.orientation = orientation;
    result.known = true;
    return result;
}

Result read(const QString &path)
{
    QFile file;
    if (!FileNames::openForReading(file, path))
        return {};
    const uchar *data = file.map(0, file.size());
    if (!data)
        return {};
    return parse(QByteArrayView(data, file.size()));
}

} // namespace JpegMetadata
