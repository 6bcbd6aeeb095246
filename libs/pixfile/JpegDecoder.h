#pragma once

#include <opencv2/core/mat.hpp>

#include <QString>

#include <functional>

// Decodes the pixels of an ordinary JPEG (grey or YCbCr/RGB, baseline or
// progressive) straight into an 8-bit matrix, row by row: no intermediate
// copy of the image and no format conversion. The header and metadata are
// read elsewhere; CMYK and other unusual files are left to the general reader.
namespace JpegDecoder {

struct Result {
    enum Status { Decoded, Unsupported, Damaged, NoMemory, Cancelled };
    Status status = Unsupported;
    cv::Mat pixels; // CV_8UC1 or CV_8UC3 (RGB) when Decoded
    bool upright = false; // the EXIF orientation was applied while decoding
    QString detail; // the decoder's message when Damaged
};

// `expectedWidth` × `expectedHeight` guard against a header that changed
// since it was checked: any other size is reported as Damaged. A turn by
// EXIF orientation 3, 6 or 8 is applied while decoding, band by band, so
// that no second full-size copy is needed; `upright` tells.
[[nodiscard]] Result decode(const QString &path, int expectedWidth, int expectedHeight,
                            const std::function<bool()> &cancelled = {}, int orientation = 1);

} // namespace JpegDecoder
