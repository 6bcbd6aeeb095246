#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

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
    [[nodiscard]] bool open(const QString &path, const char *mode);
    // Flushes (when writing) and closes; false when anything failed.
    [[nodiscard]] bool close();

    TIFF *handle() const { return m_tiff; }
    const QString &lastError() const { return m_error; }

    // Sets one tag of the current directory from a metadata value, following
    // the tag's declared type. Unknown names and values that do not fit the
    // tag are left out.
    void setTag(const char *name, const QVariant &value);

    // Whether the metadata holds any of the camera tags ("EXIF:...") that an
    // EXIF directory carries.
    static bool hasExifTags(const QVariantMap &metadata);
    // Writes the metadata's camera tags as an EXIF directory, with the pixel
    // dimensions when `width` and `height` are above 0, and gives its offset
    // for the TIFFTAG_EXIFIFD of the directory that points at it.
    [[nodiscard]] bool writeExifDirectory(const QVariantMap &metadata, uint64_t *offset, int width = 0,
                                          int height = 0);
    // Adds an EXIF directory with the metadata's camera tags to a finished
    // TIFF file and points its first directory at it. Returns an empty text
    // on success.
    [[nodiscard]] static QString addExifDirectory(const QString &path, const QVariantMap &metadata, int width,
                                                  int height);
    // The camera tags of a TIFF file's EXIF directory, named as the reader
    // names them ("EXIF:ExposureTime"); empty when it has none.
    static QVariantMap readExifDirectory(const QString &path);

    // The text for the user after a failed write, from the errno of the
    // failure and the messages collected.
    QString writeError(int error) const;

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
