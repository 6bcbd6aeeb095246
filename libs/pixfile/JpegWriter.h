#pragma once

#include "ImageCodec.h"

#include <QByteArray>
#include <QString>

// Writes JPEG files with the codec library directly, without the image
// library plug-in, for the writes whose file it can make byte for byte as
// the plug-in's encoder makes it: the same JFIF density, comment, EXIF and
// IPTC blocks, colour-profile chunks, tables and scans. The EXIF block takes
// the first directory's texts and the camera's common entries (exposure,
// ISO, lens, times, GPS position) read from a camera's file. A profile longer
// than one chunk is the exception: the plug-in writes its last chunk from
// the wrong place, this writer writes it whole. Everything else (other EXIF
// or GPS entries, values the encoder was not matched for, IPTC or XMP
// entries, other writer options, two-channel images) is left to the plug-in;
// canWrite() tells which.
namespace JpegWriter {

// Whether write() makes the same file as the image library's encoder for
// `image` with `settings` (whose metadata holds encodable values only), but
// for the last chunk of a profile longer than one.
[[nodiscard]] bool canWrite(const ImageData &image, const ImageCodec::WriteSettings &settings);

// Writes `image` to `path`, or into `memory` when it is given, as the image
// library's encoder would. Progress and cancellation as ImageCodec::writeFile.
[[nodiscard]] QString write(const ImageData &image, const QString &path, QByteArray *memory,
                            const ImageCodec::WriteSettings &settings, const ImageCodec::Progress &progress,
                            bool *wasCancelled);

} // namespace JpegWriter
