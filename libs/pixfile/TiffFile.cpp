/*
 * Wraps a libtiff handle for checking TIFF files for missing data and for moving camera tags
 * between metadata maps and EXIF directories. open() ties libtiff's messages to the object, and
 * close() and writeError() judge the outcome by them. The static functions each open a TiffFile of
 * their own, and its destructor closes it on early returns. Tags are set and read through
 * libtiff's variable-argument calls, so the C type passed has to follow the field's declaration
 * exactly.
 */
#include "TiffFile.h"

#include "CheckedFile.h"
#include "FileNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// EXIF tags copied from the metadata: the reader's name after "EXIF:" and
// libtiff's name of the tag.
struct ExifTag {
    const char *metadata;
    const char *tiff;
};
// Both sensitivity names lead to one TIFF tag. When writing, the later ISOSpeedRatings entry
// replaces the value of PhotographicSensitivity if the metadata has both; when reading, only the
// PhotographicSensitivity name is kept.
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

} // namespace

TiffFile::~TiffFile()
{
    // Callers that care about the outcome close explicitly; here only the
    // handle has to go.
    (void)close();
}

// Keeps the latest message only, cut to 511 bytes by the buffer. Returning 1 tells libtiff that
// the message is dealt with, so its global handler does not print it as well.
int TiffFile::onError(TIFF *, void *self, const char *module, const char *fmt, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    auto *file = static_cast<TiffFile *>(self);
    file->m_error = QString::fromLocal8Bit(buffer);
    Q_UNUSED(module)
    return 1;
}

int TiffFile::onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1; // unknown tags and the like are of no interest
}

bool TiffFile::open(const QString &path, const char *mode)
{
    (void)close();   // a file still open from before is given up with this one
    // Cleared after close(), which may itself have collected a message about the previous file.
    m_error.clear();
    m_options = TIFFOpenOptionsAlloc();
    // libtiff keeps this pointer as long as the handle lives, so the object must not move; the
    // deleted copy operations see to that.
    TIFFOpenOptionsSetErrorHandlerExtR(m_options, &TiffFile::onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(m_options, &TiffFile::onWarning, this);
    // A damaged header must not make libtiff allocate gigabytes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(m_options, tmsize_t(512) * 1024 * 1024);
    // True for "w" and "w8" but not for "r+": close() then makes no flush call of its own and goes
    // by the collected messages.
    m_writing = mode[0] == 'w';
    m_tiff = TIFFOpenExt(FileNames::encode(path).constData(), mode, m_options);
    return m_tiff != nullptr;
}

bool TiffFile::close()
{
    // One message since open() is enough for false, even if the call that raised it went on. The
    // text stays after closing, so writeError() can still use it.
    bool ok = m_error.isEmpty();
    if (m_tiff) {
        if (m_writing && TIFFFlush(m_tiff) != 1)
            ok = false;
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
    if (m_options) {
        TIFFOpenOptionsFree(m_options);
        m_options = nullptr;
    }
    // Looked at again because TIFFClose can still write and report an error through onError.
    return ok && m_error.isEmpty();
}

namespace {

// Checks the strips or tiles of the handle's current directory against the file size. A directory
// without offsets or byte counts gives nothing to compare and does not count as truncated.
bool directoryTruncated(TIFF *tiff, uint64_t fileSize)
{
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t *offsets = nullptr;
    uint64_t *sizes = nullptr;
    const bool haveOffsets = TIFFGetField(tiff, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) == 1;
    const bool haveSizes = TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes) == 1;
    if (!haveOffsets || !haveSizes || !offsets || !sizes)
        return false;
    // Some cameras declare a little more data than they write: only a
    // shortfall beyond that counts.
    constexpr uint64_t Slack = 1024;
    for (uint32_t i = 0; i < count; ++i) {
        // The first test keeps the subtraction from wrapping below zero, and subtracting avoids an
        // overflow of offset + size from a damaged file. With 10000 bytes, a strip at 9000 may
        // declare up to 11024 - 9000 = 2024 bytes.
        if (offsets[i] > fileSize + Slack || sizes[i] > fileSize + Slack - offsets[i])
            return true;
    }
    return false;
}

} // namespace

// Returns false for a file that cannot be opened: that is a different failure from being cut
// short.
bool TiffFile::isTruncated(const QString &path)
{
    const uint64_t fileSize = uint64_t(FileNames::Info(path).size());
    TiffFile file;
    if (!file.open(path, "r"))
        return false;
    TIFF *tiff = file.handle();

    // Main chain of directories and, one level down, their sub-directories.
    std::vector<uint64_t> subDirectories;
    // An offset listed by several directories is checked once.
    std::set<uint64_t> seen;
    // Ends the walk after 64 directories, so a damaged or endless chain cannot hold it up.
    int guard = 0;
    do {
        if (directoryTruncated(tiff, fileSize))
            return true;
        uint16_t n = 0;
        uint64_t *offsets = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &n, &offsets) == 1 && offsets) {
            // Copied now because the array belongs to the current directory and goes away when the
            // next one is read. At most 16 are taken from each directory.
            for (uint16_t i = 0; i < n && i < 16; ++i)
                subDirectories.push_back(offsets[i]);
        }
    } while (++guard < 64 && TIFFReadDirectory(tiff) == 1);

    for (uint64_t offset : subDirectories) {
        if (!seen.insert(offset).second || offset >= fileSize)
            continue;
        if (TIFFSetSubDirectory(tiff, offset) == 1 && directoryTruncated(tiff, fileSize))
            return true;
    }
    return false;
}

// Looks the field up by name, then picks the call by its declaration: text, array with a count,
// array of fixed length, or single number. The name is only found if the current directory's kind
// knows it, so EXIF names need an EXIF directory.
void TiffFile::setTag(const char *name, const QVariant &value)
{
    TIFF *tiff = m_tiff;
    const TIFFField *field = TIFFFieldWithName(tiff, name);
    if (!field || !value.isValid())
        return;
    const uint32_t tag = TIFFFieldTag(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    // Size in bytes of one element as libtiff expects it from the caller, which can differ from
    // the size stored in the file: a rational is handed over as float or double.
    const int setSize = TIFFFieldSetGetSize(field);

    if (type == TIFF_ASCII) {
        const QByteArray text = value.toString().toUtf8();
        if (!text.isEmpty())
            TIFFSetField(tiff, tag, text.constData());
        return;
    }
    // A single value becomes a list of one, so a lone ISO value also fits a tag that takes an
    // array.
    QVariantList values = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    if (values.isEmpty())
        return;
    const bool rational = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;

    if (TIFFFieldPassCount(field)) {
        // Decides whether libtiff fetches the count as 32 or 16 bits; a 16-bit one travels as int
        // through variable arguments.
        const bool wideCount = TIFFFieldReadCount(field) == TIFF_VARIABLE2;
        std::vector<uint16_t> shorts;
        std::vector<uint32_t> longs;
        std::vector<float> floats;
        std::vector<double> doubles;
        void *data = nullptr;
        // All four forms are filled first and the pointer is taken afterwards, since push_back may
        // move the storage.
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
        // libtiff reads exactly fixedCount elements from the pointer, so a shorter list would be
        // read past its end. With a count of 4, three values set nothing and a fifth is ignored.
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
    // Float arguments arrive as double in a variable-argument call, so both branches pass a
    // double; the second one first rounds to float precision.
    if (rational)
        setSize == 8 ? TIFFSetField(tiff, tag, v.toDouble()) : TIFFSetField(tiff, tag, double(v.toFloat()));
    else if (setSize == 2)
        TIFFSetField(tiff, tag, int(uint16_t(v.toInt())));
    else if (setSize == 4)
        TIFFSetField(tiff, tag, uint32_t(v.toLongLong()));
}

bool TiffFile::hasExifTags(const QVariantMap &metadata)
{
    for (const ExifTag &tag : ExifTags) {
        if (metadata.contains(QStringLiteral("EXIF:") + QLatin1String(tag.metadata)))
            return true;
    }
    return false;
}

bool TiffFile::writeExifDirectory(const QVariantMap &metadata, uint64_t *offset, int width, int height)
{
    // Makes the EXIF directory the current one, which lets setTag() find the EXIF names. The
    // directory held before is no longer current, so a caller that still needs it has to select it
    // again.
    TIFFCreateEXIFDirectory(m_tiff);
    for (const ExifTag &tag : ExifTags) {
        const QString key = QStringLiteral("EXIF:") + QLatin1String(tag.metadata);
        if (metadata.contains(key))
            setTag(tag.tiff, metadata.value(key));
    }
    if (width > 0 && height > 0) {
        setTag("PixelXDimension", width);
        setTag("PixelYDimension", height);
    }
    return TIFFWriteCustomDirectory(m_tiff, offset);
}

// Causes the user can act on, such as a full disk or missing rights, come before libtiff's own
// text. Any other errno, 0 included, falls back to the last message.
QString TiffFile::writeError(int error) const
{
    if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EACCES)
        return CheckedFile::describe(error);
    return m_error.isEmpty() ? QStringLiteral("The DNG file could not be written.")
                             : QStringLiteral("The DNG file could not be written: %1").arg(m_error);
}

// Edits the file in place. The EXIF directory goes first because its offset is known only once it
// is written; then the first directory is selected again, given that offset and rewritten.
QString TiffFile::addExifDirectory(const QString &path, const QVariantMap &metadata, int width, int height)
{
    TiffFile file;
    // errno is set on failure but not reset on success, so an old value could be taken for the
    // cause.
    errno = 0;
    if (!file.open(path, "r+"))
        return file.writeError(errno);
    TIFF *tiff = file.handle();
    uint64_t offset = 0;
    errno = 0;
    if (!file.writeExifDirectory(metadata, &offset, width, height))
        return file.writeError(errno);
    if (!TIFFSetDirectory(tiff, 0))
        return file.writeError(errno);
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, offset);
    errno = 0;
    if (!TIFFRewriteDirectory(tiff))
        return file.writeError(errno);
    // Saved because closing may change errno; a value left by the rewrite takes precedence over
    // one from close().
    const int error = errno;
    if (!file.close())
        return file.writeError(error ? error : errno);
    return {};
}

QVariantMap TiffFile::readExifDirectory(const QString &path)
{
    QVariantMap result;
    TiffFile file;
    if (!file.open(path, "r"))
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
        // Reads element i with the C type that matches the declared size, the counterpart of the
        // choices in setTag(). Other sizes give an invalid value, which is left out of the result
        // when it stands alone.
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
                // libtiff writes the count through the pointer, so the variable must have the
                // width the field declares.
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
            // Large and aligned enough for a double, float, or 16- or 32-bit integer; number()
            // then reads it as the type libtiff stored.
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
