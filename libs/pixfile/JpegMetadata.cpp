#include "JpegMetadata.h"

#include "FileNames.h"

#include <QFile>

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

} // namespace

Result parse(QByteArrayView view)
{
    Result result;
    const auto *bytes = reinterpret_cast<const uchar *>(view.data());
    const qsizetype size = view.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return result;

    bool sawJfif = false;
    bool sawComment = false;
    bool sawFrame = false;
    int componentIds[3] = {};
    int luma = 0;             // the first component's sampling factors, h << 4 | v
    bool chromaSingle = true; // the other components sampled once per block
    int iccCount = 0;
    std::map<int, QByteArray> iccChunks;
    QVariantMap metadata;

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
            const int unit = data[7];
            const int x = be16(data + 8);
            const int y = be16(data + 10);
            if (unit == 0 && x == 1 && y == 1)
                break; // square pixels of no stated size
            if (unit > 2 || x < 2 || y < 2)
                return result;
            metadata.insert(QStringLiteral("XResolution"), double(float(x)));
            metadata.insert(QStringLiteral("YResolution"), double(float(y)));
            if (x != y)
                metadata.insert(QStringLiteral("PixelAspectRatio"), double(float(x) / float(y)));
            static const char *const units[] = {"none", "in", "cm"};
            metadata.insert(QStringLiteral("ResolutionUnit"), QString::fromLatin1(units[unit]));
            break;
        }
        case 0xE2: { // a chunk of the colour profile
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
        case 0xFE: { // one comment of plain text
            const QByteArrayView text(data, n);
            if (sawComment || n == 0 || text.contains('\0'))
                return result;
            sawComment = true;
            metadata.insert(QStringLiteral("ImageDescription"), QString::fromUtf8(text));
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
        default: // EXIF, XMP, IPTC, Adobe and every other marker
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
            metadata.insert(QStringLiteral("jpeg:subsampling"), word);
    }
    if (iccCount) {
        if (int(iccChunks.size()) != iccCount)
            return result;
        for (const auto &chunk : iccChunks)
            result.iccProfile += chunk.second;
    }
    result.metadata = metadata;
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
