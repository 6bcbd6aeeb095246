#pragma once

#include "ImageCodec.h"

// Writes a linear DNG (LinearRaw, three samples of 16 bits in sRGB
// primaries) with libtiff: a raw processor opens it with the image's colours,
// and the camera's EXIF data travels along.
namespace DngWriter {

struct Settings {
    bool compressed = false; // lossless JPEG tiles instead of plain strips
    QVariantMap metadata;    // the reader's metadata map
    double resolution = 0;
    ImageData::ResolutionUnit resolutionUnit = ImageData::Inches;
};

QString write(const ImageData &image, const QString &path, const Settings &settings,
              const ImageCodec::Progress &progress, bool *wasCancelled);

// Adds an EXIF directory with the metadata's camera tags ("EXIF:...") to a
// finished TIFF file and points its first directory at it. Returns an empty
// text on success.
QString addExifDirectory(const QString &tiffPath, const QVariantMap &metadata, int width, int height);

// The camera tags of a TIFF file's EXIF directory, named as the reader
// names them ("EXIF:ExposureTime"); empty when it has none.
QVariantMap readExifDirectory(const QString &tiffPath);

} // namespace DngWriter
