// Fuzz entry point of the reader followed by the encoders: an image the
// reader accepts is encoded in memory to each output format, with the
// metadata, colour profile and resolution the reader found, as the writer
// hands them over. Faults in carrying metadata from one format to another
// (a value an encoder cannot take) show up here.
//
// Long runs: scripts/fuzz.sh encode. The tests replay the seed corpus and the
// findings in tests/fuzz through the same entry.

#include "FuzzInput.h"

#include <QByteArray>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

namespace {

struct Target {
    const char *format;
    QVariantMap options;
};

// The output formats and the writer options the command-line mode uses.
const QList<Target> &targets()
{
    static const QList<Target> list{
        {"jpg", {{QStringLiteral("Compression"), QStringLiteral("jpeg:90")}}},
        {"png", {{QStringLiteral("png:compressionLevel"), 6}}},
        {"tif", {{QStringLiteral("compression"), QStringLiteral("lzw")}, {QStringLiteral("oiio:BitsPerSample"), 8},
                 {QStringLiteral("tiff:RowsPerStrip"), 1}}},
        {"tif", {{QStringLiteral("compression"), QStringLiteral("zip")}, {QStringLiteral("oiio:BitsPerSample"), 16},
                 {QStringLiteral("tiff:RowsPerStrip"), 1}, {QStringLiteral("tiff:zipquality"), 4}}},
        {"dng", {}},
        {"dng", {{QStringLiteral("compressed"), QStringLiteral("1")}}},
    };
    return list;
}

void encode(const ImageData &image, const QString &format, const QVariantMap &options)
{
    ImageCodec::WriteSettings settings;
    settings.format = format;
    settings.options = options;
    settings.metadata = image.metadata();
    settings.iccProfile = image.iccProfile();
    if (image.resolution().x() > 0 && image.resolutionUnit() != ImageData::Pixels) {
        settings.resolution = image.resolution().x();
        settings.resolutionUnit = image.resolutionUnit();
    }
    QByteArray bytes;
    const QString error = ImageCodec::encode(image, settings, &bytes);
    // Success means an encoded file.
    if (error.isEmpty() && bytes.isEmpty())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every image is encoded several times: keep them small.
    static const bool ready = (FuzzInput::setUp(qint64(512) * 512), true);
    Q_UNUSED(ready)

    for (const QString &ext : FuzzInput::extensionsFor(data, size)) {
        const ImageCodec::ReadResult read = FuzzInput::read(data, size, ext);
        if (read.image.isNull())
            continue;
        for (const Target &target : targets())
            encode(read.image, QString::fromLatin1(target.format), target.options);
        // Kept in its own format ("preserve"): WebP, HEIC and BMP too.
        const bool listed = ext == QLatin1String("jpg") || ext == QLatin1String("png") || ext == QLatin1String("tif")
                         || ext == QLatin1String("dng");
        if (!listed && ImageCodec::canWriteFormat(ext))
            encode(read.image, ext, {});
    }
    return 0;
}
