#pragma once

#include "CategoryFacts.h"
#include "ImageData.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <functional>

// Decoding and encoding of image files, shared by the reader, the writer,
// the thumbnail writer and the fuzz entry point. Everything here is
// synchronous and thread-safe; errors come back as texts for the user.
namespace ImageCodec {

// Longest side the application opens or writes.
constexpr int MaxSide = pixfacts::enhancePixelMax;

struct ReadOptions {
    // Camera-raw files: keep the decoded data linear (no tone curve).
    bool linearRaw = false;
    // Polled between the stages of a decode; true stops it.
    std::function<bool()> cancelled;
};

struct ReadResult {
    ImageData image;   // orientation applied, metadata "Orientation" 1
    QString error;     // empty on success
    bool isRaw = false;
    bool canOpenInRawPipeline = false;
    bool cancelled = false;
};

[[nodiscard]] ReadResult readFile(const QString &path, const ReadOptions &options = {});

// What a file's header declares and what its decode needs, read without
// decoding: the JPEG markers up to the first scan, a camera raw's sizes, the
// header the image library reads for the other formats.
struct HeaderInfo {
    int width = 0;           // as stored, before any turn by orientation
    int height = 0;
    // Memory the decode needs at its peak: the image's pixels and the
    // decoders' own buffers; -1 when the header could not be read.
    qint64 decodeBytes = -1;
    QString error;           // why readFile refuses the image; empty if it does not
};

[[nodiscard]] HeaderInfo readHeader(const QString &path);

// Most memory one decode may need: half of the memory this process can have
// (PixelMemory::usableBytes()). readFile refuses an image whose header asks
// for more before it allocates any of it.
qint64 decodeMemoryLimit();

// Upper bound of width × height accepted by readFile (default: MaxSide²).
// The fuzz driver lowers it to keep memory in check.
void setMaxPixels(qint64 pixels);
qint64 maxPixels();

// Progress from 0 to 1; returning true asks the encoder to stop.
using Progress = std::function<bool(double)>;

struct WriteSettings {
    QString format;          // lower-case extension: "jpg", "png", "tiff", "dng"...
    QVariantMap options;     // writer options as OpenImageIO attribute names
    QVariantMap metadata;    // metadata to copy (as the reader names it)
    QByteArray iccProfile;
    double resolution = 0;   // pixels per unit; 0 for none
    ImageData::ResolutionUnit resolutionUnit = ImageData::Inches;
};

// Writes `image` as `settings.format` to `path` (which must not be the final
// target: the caller renames it into place). Returns an empty text on
// success, else the error; *wasCancelled tells a cancel from an error.
[[nodiscard]] QString writeFile(const ImageData &image, const QString &path, const WriteSettings &settings,
                                const Progress &progress = {}, bool *wasCancelled = nullptr);

// Checks a file the encoder of `format` (a lower-case extension) has just
// written, from its first and last bytes: it must start with the format's
// signature and end as a complete file of the format does (the JPEG end
// marker, the PNG end chunk, the RIFF or BMP length equal to the file's, the
// TIFF directories and image data inside the file), and hold exactly
// `expectedSize` bytes when that is known. This catches an empty, cut-off or
// short file and one whose start was not written; it does not decode the
// pixels, so damage inside the compressed data goes unnoticed. Returns an
// empty text when the file looks complete, else the error for the user.
[[nodiscard]] QString checkWrittenFile(const QString &path, const QString &format, qint64 expectedSize = -1);

// Encodes `image` into memory as writeFile would write it.
[[nodiscard]] QString encode(const ImageData &image, const WriteSettings &settings, QByteArray *bytes);

// Whether `format` (a lower-case extension) can be written.
bool canWriteFormat(const QString &format);

// Bits per sample written for an image in a format with the given options.
int outputBitDepth(const ImageData &image, const QString &format, const QVariantMap &options);

// The metadata map of the reader: OpenImageIO attribute names, with the
// camera's tags under "EXIF:" ("EXIF:Make", "EXIF:ISOSpeedRatings").
QString canonicalMetadataName(const QString &oiioName);

// Cuts the crop rectangle (pixels of the whole output image) out of `image`,
// turned by `rotation` radians (clockwise on screen) about the rectangle's
// centre. `image` is either the whole output image or the axis-aligned
// bounding box of the turned crop, as full processing delivers it.
cv::Mat applyCropAndRotation(const cv::Mat &image, const QRectF &cropRect, double rotation);

} // namespace ImageCodec
