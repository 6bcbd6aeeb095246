#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The metadata of a JPEG read from its own markers, for the files whose every
// marker before the first scan is one of those read here: the JFIF header,
// the colour profile's chunks, one comment, the tables and the frame header.
// The entries are named and typed as the image library names and types them,
// so that such a file reads the same either way; a file with anything else
// (EXIF, XMP, IPTC, an Adobe marker, a JFIF thumbnail, an unusual density or
// sampling) is declined and left to the image library.
namespace JpegMetadata {

struct Result {
    bool known = false;       // every marker was read; false: the file is declined
    QVariantMap metadata;     // "jpeg:subsampling", the JFIF density, "ImageDescription"
    QByteArray iccProfile;    // the chunks joined in order; empty without a profile
    int width = 0;
    int height = 0;
    int channels = 0;         // 1 or 3
};

// `bytes` runs from the start of the file at least to its first scan.
[[nodiscard]] Result parse(QByteArrayView bytes);
[[nodiscard]] Result read(const QString &path);

} // namespace JpegMetadata
