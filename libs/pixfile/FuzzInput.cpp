#include "FuzzInput.h"

#include <libheif/heif.h>
#include <webp/decode.h>

#include <QDir>
#include <QFile>

#include <cstring>

#include <unistd.h>

namespace FuzzInput {

QStringList extensionsFor(const uint8_t *data, size_t size)
{
    auto starts = [&](const char *magic, size_t n, size_t at = 0) {
        return size >= at + n && std::memcmp(data + at, magic, n) == 0;
    };
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return {QStringLiteral("tif"), QStringLiteral("dng")};
    if (starts("\xFF\xD8", 2))
        return {QStringLiteral("jpg")};
    if (starts("\x89PNG", 4))
        return {QStringLiteral("png")};
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return {QStringLiteral("webp")};
    if (starts("ftyp", 4, 4))
        return {QStringLiteral("heic")};
    if (starts("BM", 2))
        return {QStringLiteral("bmp")};
    return {QStringLiteral("jpg")};
}

namespace {

// Width × height the header of a WebP or HEIC claims, -1 for other formats
// or when the header does not tell. The image library decodes a WebP whole
// (and may a HEIC) while opening it, before the reader sees the size and
// refuses it; under the sanitizers that takes seconds.
qint64 claimedPixels(const uint8_t *data, size_t size, const QString &extension)
{
    if (extension == QLatin1String("webp")) {
        int width = 0, height = 0;
        return WebPGetInfo(data, size, &width, &height) ? qint64(width) * height : -1;
    }
    if (extension != QLatin1String("heic"))
        return -1;
    qint64 pixels = -1;
    heif_context *context = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    if (heif_context_read_from_memory_without_copy(context, data, size, nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        pixels = qint64(heif_image_handle_get_ispe_width(handle)) * heif_image_handle_get_ispe_height(handle);
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return pixels;
}

} // namespace

ImageCodec::ReadResult read(const uint8_t *data, size_t size, const QString &extension)
{
    if (claimedPixels(data, size, extension) > ImageCodec::maxPixels()) {
        ImageCodec::ReadResult refused;
        refused.error = QStringLiteral("The image is too large.");
        return refused;
    }
    const QString path = QDir::tempPath() + QStringLiteral("/vorne-fuzz-%1.").arg(::getpid()) + extension;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ImageCodec::ReadResult none;
        none.error = QStringLiteral("No temporary file.");
        return none;
    }
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    ImageCodec::ReadResult result = ImageCodec::readFile(path);
    QFile::remove(path);
    // Either an image or an error text, never both or neither.
    if (result.error.isEmpty() == result.image.isNull())
        __builtin_trap();
    return result;
}

void setUp(qint64 maxPixels)
{
    ImageCodec::setMaxPixels(maxPixels);
#ifdef VORNE_FUZZ_BINARY
    // Long runs: the log lines of the reader and writer only slow the fuzzer down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
#endif
}

} // namespace FuzzInput
