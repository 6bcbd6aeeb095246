#pragma once

#include <QString>

#include <tiffio.h>

// A libtiff handle whose messages are collected instead of printed, so that
// a damaged file or a failed write becomes an error text of our own.
class TiffFile
{
public:
    TiffFile() = default;
    ~TiffFile();
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;

    // mode as for TIFFOpen: "r", "w" (classic) or "w8" (BigTIFF).
    bool open(const QString &path, const char *mode);
    // Flushes (when writing) and closes; false when anything failed.
    bool close();

    TIFF *handle() const { return m_tiff; }
    const QString &lastError() const { return m_error; }

    // Whether some strip or tile of any directory (sub-directories included)
    // ends past the end of the file: the file was cut short.
    static bool isTruncated(const QString &path);

private:
    static int onError(TIFF *, void *self, const char *module, const char *fmt, va_list args);
    static int onWarning(TIFF *, void *, const char *, const char *, va_list);

    TIFF *m_tiff = nullptr;
    TIFFOpenOptions *m_options = nullptr;
    bool m_writing = false;
    QString m_error;
};
