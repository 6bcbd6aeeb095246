#pragma once

#include "ImageCodec.h"
#include "ImageLibrary.h"

#include <QSize>

// Every ordinary format through the general image library: the plug-in's
// half of ImageCodec.
namespace OiioCodec {

[[nodiscard]] ImageCodec::ReadResult read(const QString &path, const ImageCodec::ReadOptions &options,
                                          const ImageLibraryLimits &limits);
[[nodiscard]] ImageCodec::HeaderInfo readHeader(const QString &path);
int exifOrientation(const QByteArray &exif);
QSize imageSize(const QString &path);
[[nodiscard]] QString write(const ImageData &image, const QString &path, QByteArray *memory,
                            const ImageCodec::WriteSettings &settings, const ImageCodec::Progress &progress,
                            bool *wasCancelled);

} // namespace OiioCodec
