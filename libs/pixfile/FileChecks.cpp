#include "FileChecks.h"

#include "FileNames.h"
#include "TiffFile.h"

#include <QFile>

#include <tiffio.h>
#include <zlib.h>

#include <map>

namespace FileChecks {

namespace {

quint32 bigEndian32(const QByteArray &bytes, qint64 at)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

// The texts of a text tag of `size` bytes at `at` lie inside the tag.
bool textInside(const QByteArray &profile, qint64 at, qint64 size)
{
    const QByteArray type = profile.mid(at, 4);
    if (type == "mluc") {
        if (size < 16)
            return false;
        const qint64 records = bigEndian32(profile, at + 8);
        const qint64 recordSize = bigEndian32(profile, at + 12);
        if (recordSize < 12 || 16 + records * recordSize > size)
            return false;
        for (qint64 r = 0; r < records; ++r) {
            const qint64 record = at + 16 + r * recordSize;
            if (qint64(bigEndian32(profile, record + 8)) + bigEndian32(profile, record + 4) > size)
                return false;
        }
    } else if (type == "desc") {
        if (size < 12 || 12 + qint64(bigEndian32(profile, at + 8)) > size)
            return false;
    }
    return true;
}

} // namespace

bool isSound(const QByteArray &profile)
{
    const qint64 size = profile.size();
    constexpr qint64 header = 128;
    if (size < header + 4 || bigEndian32(profile, 0) > size)
        return false;
    const qint64 tags = bigEndian32(profile, header);
    if (header + 4 + tags * 12 > size)
        return false;
    for (qint64 i = 0; i < tags; ++i) {
        const qint64 entry = header + 4 + i * 12;
        const qint64 at = bigEndian32(profile, entry + 4);
        const qint64 length = bigEndian32(profile, entry + 8);
        if (at + length > size || (length >= 4 && !textInside(profile, at, length)))
            return false;
    }
    return true;
}

namespace {

// A JPEG's profile: the APP2 "ICC_PROFILE" segments before the image data, in
// the order of their sequence numbers.
QByteArray jpegProfile(QFile &file)
{
    static const QByteArray iccId("ICC_PROFILE\0", 12);
    std::map<int, QByteArray> chunks; // by sequence number
    for (;;) {
        // The next marker: 0xFF, any fill bytes, the marker code.
        char byte = 0;
        if (!file.getChar(&byte))
            break;
        if (uchar(byte) != 0xFF)
            continue;
        uchar marker = 0xFF;
        while (marker == 0xFF && file.getChar(&byte))
            marker = uchar(byte);
        if (marker == 0xDA || marker == 0xD9 || marker == 0xFF)
            break; // the image data (or the end) comes next: no more profile segments
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        const QByteArray lengthBytes = file.read(2);
        if (lengthBytes.size() < 2)
            break;
        const int length = (uchar(lengthBytes[0]) << 8 | uchar(lengthBytes[1])) - 2;
        if (length < 0)
            break;
        if (marker == 0xE2 && length >= 14) {
            const QByteArray segment = file.read(length);
            if (segment.size() == length && segment.startsWith(iccId))
                chunks[uchar(segment[12])].append(segment.mid(14));
        } else if (!file.seek(file.pos() + length)) {
            break;
        }
    }
    QByteArray profile;
    for (const auto &[sequence, bytes] : chunks)
        profile += bytes;
    return profile;
}

// A PNG's profile: its iCCP chunk, inflated (at most 16 MiB: the image
// library refuses larger ones).
QByteArray pngProfile(QFile &file)
{
    constexpr qint64 maxProfile = qint64(16) << 20;
    for (;;) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return {};
        const qint64 length = bigEndian32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND")
            return {};
        if (type != "iCCP") {
            if (!file.seek(file.pos() + length + 4))
                return {};
            continue;
        }
        if (length > maxProfile)
            return {};
        const QByteArray chunk = file.read(length);
        const qsizetype nameEnd = chunk.indexOf('\0');
        if (chunk.size() < length || nameEnd < 0 || nameEnd + 2 > chunk.size())
            return {};
        // The deflate data without the zlib header and checksum: the image
        // library takes a profile whose checksum is wrong, so its bytes are
        // checked whatever the checksum says, and as far as they inflate.
        const qsizetype start = nameEnd + 2 + 2;
        if (start > chunk.size())
            return {};
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return {};
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData())) + start;
        stream.avail_in = uInt(chunk.size() - start);
        QByteArray profile;
        int status = Z_OK;
        while (status == Z_OK && profile.size() < maxProfile) {
            const qsizetype done = profile.size();
            profile.resize(done + 65536);
            stream.next_out = reinterpret_cast<Bytef *>(profile.data()) + done;
            stream.avail_out = 65536;
            status = inflate(&stream, Z_NO_FLUSH);
            profile.resize(done + 65536 - stream.avail_out);
        }
        inflateEnd(&stream);
        return profile;
    }
}

// A TIFF's profile: the ICC tag of its first directory, the image read.
QByteArray tiffProfile(const QString &path)
{
    TiffFile file;
    if (!file.open(path, "r"))
        return {};
    uint32_t size = 0;
    void *data = nullptr;
    if (!TIFFGetField(file.handle(), TIFFTAG_ICCPROFILE, &size, &data) || !data)
        return {};
    return QByteArray(static_cast<const char *>(data), qsizetype(size));
}

} // namespace

bool profileIsSound(const QString &path)
{
    QFile file;
    if (!FileNames::openForReading(file, path))
        return true;
    const QByteArray magic = file.read(8);
    QByteArray profile;
    if (magic.startsWith("\xFF\xD8")) {
        file.seek(2);
        profile = jpegProfile(file);
    } else if (magic == QByteArray("\x89PNG\r\n\x1A\n", 8)) {
        profile = pngProfile(file);
    } else if (magic.startsWith(QByteArray("II*\0", 4)) || magic.startsWith(QByteArray("MM\0*", 4))
               || magic.startsWith(QByteArray("II+\0", 4)) || magic.startsWith(QByteArray("MM\0+", 4))) {
        file.close();
        profile = tiffProfile(path);
    }
    return profile.isEmpty() || isSound(profile);
}

bool bmpCompressionIsSound(const QString &path)
{
    QFile file;
    if (!FileNames::openForReading(file, path))
        return true;
    // File header (14 bytes), then the information header: its size, width,
    // height, planes, bits per pixel (at 28) and compression (at 30).
    const QByteArray head = file.read(34);
    if (head.size() < 34 || !head.startsWith("BM"))
        return true;
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const quint32 infoSize = quint32(b[14]) | quint32(b[15]) << 8 | quint32(b[16]) << 16 | quint32(b[17]) << 24;
    if (infoSize < 40)
        return true; // the oldest header has no compression
    const int bitsPerPixel = b[28] | b[29] << 8;
    const quint32 compression = quint32(b[30]) | quint32(b[31]) << 8 | quint32(b[32]) << 16 | quint32(b[33]) << 24;
    if (compression == 1)
        return bitsPerPixel == 8;
    if (compression == 2)
        return bitsPerPixel == 4;
    return true;
}

} // namespace FileChecks
