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
    QString detail; // the decoder's message when Damaged
};

// `expectedWidth` × `expectedHeight` guard against a header that changed
// since it was checked: any other size is reported as Damaged.
Result decode(const QString &path, int expectedWidth, int expectedHeight, const std::function<bool()> &cancelled = {});

} // namespace JpegDecoder
