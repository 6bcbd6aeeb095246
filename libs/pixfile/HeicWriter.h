#pragma once

#include <QByteArray>
#include <QString>

#include <opencv2/core/mat.hpp>

#include <vector>

// HEIC encoding through libheif, with the colour profile and EXIF data the
// general encoder leaves out.
namespace HeicWriter {

// `pixels`: 8-bit RGB or RGBA. `quality` 1 to 100, 100 meaning lossless.
// Returns an empty text on success.
[[nodiscard]] QString write(const cv::Mat &pixels, const QString &path, int quality, const QByteArray &iccProfile,
                            const std::vector<char> &exif);

// The colour profile of a HEIC file's primary image (which the general
// decoder does not hand over); empty when it has none.
QByteArray readProfile(const QString &path);

} // namespace HeicWriter
