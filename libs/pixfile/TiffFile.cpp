#include "TiffFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

TiffFile::~TiffFile()
{
    close();
}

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
    close();
    m_error.clear();
    m_options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(m_options, &TiffFile::onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(m_options, &TiffFile::onWarning, this);
    // A damaged header must not make libtiff allocate gigabytes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(m_options, tmsize_t(512) * 1024 * 1024);
    m_writing = mode[0] == 'w';
    m_tiff = TIFFOpenExt(QFile::encodeName(path).constData(), mode, m_options);
    return m_tiff != nullptr;
}

bool TiffFile::close()
{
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
    return ok && m_error.isEmpty();
}

namespace {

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
        if (offsets[i] > fileSize + Slack || sizes[i] > fileSize + Slack - offsets[i])
            return true;
    }
    return false;
}

} // namespace

bool TiffFile::isTruncated(const QString &path)
{
    const uint64_t fileSize = uint64_t(QFileInfo(path).size());
    TiffFile file;
    if (!file.open(path, "r"))
        return false;
    TIFF *tiff = file.handle();

    // Main chain of directories and, one level down, their sub-directories.
    std::vector<uint64_t> subDirectories;
    std::set<uint64_t> seen;
    int guard = 0;
    do {
        if (directoryTruncated(tiff, fileSize))
            return true;
        uint16_t n = 0;
        uint64_t *offsets = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &n, &offsets) == 1 && offsets) {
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
