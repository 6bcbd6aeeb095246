#pragma once

#include <QByteArray>

#include <cstdint>

// Lossless JPEG (process 14, predictor 1) of 16-bit samples, the
// compression DNG files use for raw data.
namespace LosslessJpeg {

// Encodes `height` rows of `width` pixels of `components` interleaved
// 16-bit samples; `stride` is the distance between rows in samples.
QByteArray encode(const uint16_t *samples, int width, int height, int components, int stride);

} // namespace LosslessJpeg
