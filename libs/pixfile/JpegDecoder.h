#pragma once

#include <opencv2/core/mat.hpp>

#include <QByteArray>
#include <QString>

#include <functional>

// Decodes the pixels of an ordinary JPEG (grey or YCbCr/RGB, baseline or
// progressive) straight into an 8-bit matrix, row by row: no intermediate
// copy of the image and no format conversion. The header and metadata are
// read elsewhere; CMYK and other unusual files are left to the general reader.
namespace JpegDecoder {

// Rows decoded into the band before it is turned into place: tall enough
// for the turn to write whole cache lines.
constexpr int BandRows = 128;

struct Result {
    enum Status { Decoded, Unsupported, Damaged, NoMemory, Cancelled };
    Status status = Unsupported;
    cv::Mat pixels; // CV_8UC1 or CV_8UC3 (RGB) when Decoded
    bool upright = false; // the EXIF orientation was applied while decoding
    QString detail; // the decoder's message when Damaged
};

// What the header says, read without decoding any pixel and without the
// decoder's image-sized buffers.
struct Header {
    bool valid = false;  // a JPEG header up to its first scan could be read
    int width = 0;
    int height = 0;
    int components = 0;
    bool direct = false; // decode() takes the file (grey or YCbCr/RGB)
    // Bytes of the coefficient buffer the decoder keeps for the whole image:
    // a progressive or multi-scan file is gathered there before any row comes
    // out; 0 for a file decoded row by row.
    qint64 coefficientBytes = 0;
    // The fewest bytes a complete file of this size holds: with Huffman
    // coding every block of every component takes at least one bit for its
    // DC coefficient. 0 with arithmetic coding, which has no such floor.
    qint64 leastBytes = 0;
    QByteArray exif; // the EXIF block, without its "Exif" prefix
};

// Whether the file starts as a JPEG does (its first marker), without reading
// further.
[[nodiscard]] bool startsAsJpeg(const QString &path);

[[nodiscard]] Header readHeader(const QString &path);

// `expectedWidth` × `expectedHeight` guard against a header that changed
// since it was checked: any other size is reported as Damaged. A turn by
// EXIF orientation 3, 6 or 8 is applied while decoding, band by band, so
// that no second full-size copy is needed; `upright` tells. The decoder's own
// buffers may take at most `maxMemory` bytes (0: no limit); a file that needs
// more is reported as NoMemory.
[[nodiscard]] Result decode(const QString &path, int expectedWidth, int expectedHeight,
                            const std::function<bool()> &cancelled = {}, int orientation = 1, qint64 maxMemory = 0);

} // namespace JpegDecoder
