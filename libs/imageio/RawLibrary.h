#pragma once

#include "ImageLibrary.h"
#include "RawDecoder.h"

// Camera raws through LibRaw: the plug-in's half of RawDecoder and the
// engine's second development.
namespace RawLibrary {

[[nodiscard]] RawDecoder::Result decode(const QString &path, const RawDecoder::Options &options);
[[nodiscard]] RawDecoder::Header readHeader(const QString &path);
cv::Mat embeddedPreview(const QString &path);
// The size the header declares, upright as the camera turned it.
QSize headerSize(const QString &path);

[[nodiscard]] RawDevelopResult develop(const QString &path, const RawDevelopSettings &settings,
                                       const std::function<bool()> &cancelled,
                                       const std::function<void(double)> &progress);

} // namespace RawLibrary
