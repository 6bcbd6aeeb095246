/*
 * Hands out one object through which a caller reaches the OpenImageIO codec and the raw decoder.
 * The caller asks the exported function for it, naming the interface version it expects, and gets
 * null on a mismatch. Calls pass straight on to OiioCodec and RawLibrary, except the thread count,
 * which lives in OpenImageIO's own global attributes.
 */
#include "ImageLibrary.h"
#include "OiioCodec.h"
#include "RawLibrary.h"

#include <OpenImageIO/imageio.h>

namespace {

class Library final : public ImageLibrary
{
public:
    ImageCodec::ReadResult read(const QString &path, const ImageCodec::ReadOptions &options,
                                const ImageLibraryLimits &limits) override
    {
        return OiioCodec::read(path, options, limits);
    }
    ImageCodec::HeaderInfo readHeader(const QString &path) override { return OiioCodec::readHeader(path); }
    int exifOrientation(const QByteArray &exif) override { return OiioCodec::exifOrientation(exif); }
    QSize imageSize(const QString &path) override { return OiioCodec::imageSize(path); }
    QString write(const ImageData &image, const QString &path, QByteArray *memory,
                  const ImageCodec::WriteSettings &settings, const std::function<bool(double)> &progress,
                  bool *wasCancelled) override
    {
        return OiioCodec::write(image, path, memory, settings, progress, wasCancelled);
    }

    RawDecoder::Result decodeRaw(const QString &path, const RawDecoder::Options &options) override
    {
        return RawLibrary::decode(path, options);
    }
    RawDecoder::Header readRawHeader(const QString &path) override { return RawLibrary::readHeader(path); }
    cv::Mat rawPreview(const QString &path) override { return RawLibrary::embeddedPreview(path); }
    RawDevelopResult developRaw(const QString &path, const RawDevelopSettings &settings,
                                const std::function<bool()> &cancelled,
                                const std::function<void(double)> &progress) override
    {
        return RawLibrary::develop(path, settings, cancelled, progress);
    }

    // This attribute is global to OpenImageIO, so it holds for the whole process and not for one
    // read.
    void setThreads(int threads) override { OIIO::attribute("threads", threads); }
    int threads() override
    {
        // Stays 0 if the library does not report the attribute.
        int threads = 0;
        OIIO::getattribute("threads", threads);
        return threads;
    }
};

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by name.
extern "C" Q_DECL_EXPORT ImageLibrary *vorneImageLibrary(int interfaceVersion)
{
    if (interfaceVersion != ImageLibrary::InterfaceVersion)
        return nullptr;
    // Built on the first matching call and shared by later ones; the caller must not delete it.
    static Library library;
    return &library;
}
