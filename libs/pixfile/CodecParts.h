#pragma once

#include "ImageData.h"
#include "ImageLibrary.h"
#include "JpegDecoder.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantMap>

#include <string>

// The pieces of reading and writing that the codec in this library and the
// image library plug-in share. Not for other callers: use ImageCodec.
namespace ImageCodec::parts {

// The limits a decode keeps now (setMaxPixels, decodeMemoryLimit).
ImageLibraryLimits currentLimits();

std::string nativePath(const QString &path);
QString fromStd(const std::string &text);

// Metadata entries that describe the file rather than the picture: a writer
// sets them itself.
bool isFileStructureAttribute(const QString &name);
// Camera tags the image library names without a prefix.
const QStringList &plainCameraTags();
// The metadata entries a writer hands the image library's encoder of
// `oiioFormat`, under the library's names, in the order it hands them over.
QList<QPair<QString, QVariant>> writtenAttributes(const QVariantMap &metadata, const QString &oiioFormat);
// The name the image library's writer is given for the pixels' producer.
QString softwareName();

// Turns pixels stored with EXIF orientation `orientation` upright.
cv::Mat applyOrientation(const cv::Mat &src, int orientation);
// Grey + alpha becomes RGBA; more than four channels keep the first three.
cv::Mat normaliseChannels(const cv::Mat &src);
// Converts samples to `depth`, scaled from the range of one to the other.
cv::Mat convertDepth(const cv::Mat &src, int depth);

QString tooLargeText(int width, int height);
// Why an image of the size and decode memory its header declares is refused
// under `limits`; empty when it may be decoded.
QString refusalOf(int width, int height, qint64 decodeBytes, const ImageLibraryLimits &limits);

// Peak memory of a JPEG decode of a file with this header and orientation.
qint64 jpegDecodeBytes(const JpegDecoder::Header &header, int orientation);
// Whether a JPEG file ends with an end-of-image marker after its last scan.
bool jpegComplete(const QString &path);

// The size of a HEIF file's primary image, from its boxes.
struct HeifHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    int channels = 0;
    int bytesPerSample = 1;
};
HeifHeader readHeifHeader(const QString &path);
qint64 heifDecodeBytes(const HeifHeader &header);

// The image library's name of a written format ("jpeg", "tiff", "heif",
// "png", "webp", "bmp"); empty when it writes none such.
QString oiioFormatName(const QString &format);
// Whether the format holds 8 bits per sample only.
bool isEightBitOnly(const QString &oiioFormat);

} // namespace ImageCodec::parts
