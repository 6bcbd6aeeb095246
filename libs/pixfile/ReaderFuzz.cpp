// Fuzz entry point of the image reader, in the form libFuzzer expects.
//
// Long runs: configure a clang build with -DVORNE_FUZZ=ON (and
// -DCMAKE_CXX_FLAGS=-fsanitize=address for the libraries) and run
// bin/fuzz_image_reader on a corpus folder. The tests drive the same entry
// point over generated, truncated and bit-flipped files.

#include "ImageCodec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace {

// The reader chooses its decoder by extension (camera raw or not) and the
// image library by extension first: pick the one the bytes claim to be.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Headers may claim any size: keep allocations small while fuzzing.
    static const bool limited = [] {
        ImageCodec::setMaxPixels(qint64(4096) * 4096);
#ifdef VORNE_FUZZ_BINARY
        // Long runs: the reader's log lines only slow the fuzzer down.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
#endif
        return true;
    }();
    Q_UNUSED(limited)

    const QString base = QDir::tempPath() + QStringLiteral("/vorne-fuzz-%1.").arg(::getpid());
    for (const QString &ext : extensionsFor(data, size)) {
        const QString path = base + ext;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
        file.close();
        const ImageCodec::ReadResult result = ImageCodec::readFile(path);
        // Either an image or an error text, never both or neither.
        if (result.error.isEmpty() == result.image.isNull())
            __builtin_trap();
        QFile::remove(path);
    }
    return 0;
}
