#pragma once

#include "ImageData.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Camera-raw decoding through LibRaw: demosaic, the camera's white balance,
// 16 bits per sample, sRGB primaries with the sRGB tone curve, or linear
// data when asked.
namespace RawDecoder {

struct Options {
    bool linear = false;
    std::function<bool()> cancelled;
    qint64 maxPixels = 0;
    int maxSide = 0;
    // Most memory the decode may need; 0 for no limit.
    qint64 maxBytes = 0;
};

struct Result {
    ImageData image;
    QString error;
    bool cancelled = false;
    // The file holds mosaic sensor data (not an already demosaiced image).
    bool hasSensorData = false;
};

[[nodiscard]] Result decode(const QString &path, const Options &options);

// The sizes the file declares, read without unpacking its data.
struct Header {
    bool valid = false;
    int width = 0;   // as stored, before the camera's turn
    int height = 0;
    // Memory the decode needs at its peak: the sensor data, the demosaiced
    // image, the processed copy and the image handed out.
    qint64 decodeBytes = 0;
};

[[nodiscard]] Header readHeader(const QString &path);

// The preview the camera embedded, upright; empty when there is none.
cv::Mat embeddedPreview(const QString &path);

} // namespace RawDecoder
