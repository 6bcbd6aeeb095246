#include "RawDecoder.h"

#include "ImageLibrary.h"

// The decoder lives in the image library plug-in, loaded on the first raw.
namespace RawDecoder {

Result decode(const QString &path, const Options &options)
{
    QString error;
    ImageLibrary *library = ImageLibrary::get(&error);
    if (!library) {
        Result result;
        result.error = error;
        return result;
    }
    return library->decodeRaw(path, options);
}

Header readHeader(const QString &path)
{
    ImageLibrary *library = ImageLibrary::get();
    return library ? library->readRawHeader(path) : Header{};
}

cv::Mat embeddedPreview(const QString &path)
{
    ImageLibrary *library = ImageLibrary::get();
    return library ? library->rawPreview(path) : cv::Mat();
}

} // namespace RawDecoder
