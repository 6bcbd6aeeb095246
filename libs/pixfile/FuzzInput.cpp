#include "FuzzInput.h"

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

ImageCodec::ReadResult read(const uint8_t *data, size_t size, const QString &extension)
{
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
