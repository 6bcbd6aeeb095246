#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The metadata of a JPEG read from its own markers, for the files whose every
// marker before the first scan is one of those read here: the JFIF header,
// one EXIF block (ExifBlock), the IPTC records the writers make (program,
// creator, copyright, caption), the colour profile's chunks, a multi-picture
// index (left out, as the image library leaves it), one comment, the tables
// and the frame header. The entries are named and typed as the image library
// names and types them, and where two markers give the same entry the one
// the library keeps wins, so that such a file reads the same either way; a
// file with anything else (XMP, an Adobe marker, a JFIF thumbnail, an
// unusual density or sampling, an EXIF block ExifBlock declines) is declined
// and left to the image library.
namespace JpegMetadata {

struct Result {
    bool known = false;       // every marker was read; false: the file is declined
    // The image library's names: "jpeg:subsampling", the density, "ImageDescription",
    // the EXIF entries ("Make", "Exif:FNumber"), "IPTC:Caption"
    QVariantMap metadata;
    int orientation = 1;      // the EXIF orientation, 1 to 8
    QByteArray iccProfile;    // the chunks joined in order; empty without a profile
    int width = 0;
    int height = 0;
    int channels = 0;         // 1 or 3
};

// `bytes` runs from the start of the file at least to its first scan.
[[nodiscard]] Result parse(QByteArrayView bytes);
[[nodiscard]] Result read(const QString &path);

} // namespace JpegMetadata
