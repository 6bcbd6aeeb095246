#pragma once

#include "ImageData.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

namespace ImageCodec {
struct ReadOptions;
struct ReadResult;
struct HeaderInfo;
struct WriteSettings;
}
namespace RawDecoder {
struct Options;
struct Result;
struct Header;
}

// Limits a decode keeps: the largest width × height and the most memory it
// may take at its peak.
struct ImageLibraryLimits {
    qint64 maxPixels = 0;
    qint64 memoryBytes = 0;
};

// The settings of a camera-raw development in the engine.
struct RawDevelopSettings {
    float threshold = 0;   // wavelet denoising threshold
    int fbddNoiseReduction = 0;
    int medianPasses = 0;
};

struct RawDevelopResult {
    cv::Mat image;         // CV_16UC3, RGB; empty on failure
    QString error;         // the decoder's message on failure
};

// The general image library (every format but the directly decoded JPEGs)
// and the camera-raw decoder. Both bring hundreds of shared libraries, so
// they live in a plug-in of their own, loaded the first time a file needs
// them: a run that reads no such file never maps them.
//
// The plug-in is only ever loaded from the program's own library folder,
// found from the running executable: "<bin>/../lib/vorne-didiv-zidi/".
class ImageLibrary
{
public:
    // Changes whenever this interface does; the plug-in refuses any other.
    static constexpr int InterfaceVersion = 2;

    virtual ~ImageLibrary() = default;

    // Every file but a camera raw (ImageCodec::readFile's general reader).
    virtual ImageCodec::ReadResult read(const QString &path, const ImageCodec::ReadOptions &options,
                                        const ImageLibraryLimits &limits) = 0;
    // Width, height and decode memory of a file that is neither a camera raw,
    // a JPEG nor a HEIF; an invalid header (decodeBytes -1) when unreadable.
    virtual ImageCodec::HeaderInfo readHeader(const QString &path) = 0;
    // The EXIF orientation (1 to 8) in an EXIF block; 1 when there is none.
    virtual int exifOrientation(const QByteArray &exif) = 0;
    // The size a file's header declares, upright; empty when unreadable.
    virtual QSize imageSize(const QString &path) = 0;
    // Encodes `image` (every format but DNG) into `path`, or into `memory`
    // when it is given. The caller checked the format and the size.
    virtual QString write(const ImageData &image, const QString &path, QByteArray *memory,
                          const ImageCodec::WriteSettings &settings, const std::function<bool(double)> &progress,
                          bool *wasCancelled) = 0;

    virtual RawDecoder::Result decodeRaw(const QString &path, const RawDecoder::Options &options) = 0;
    virtual RawDecoder::Header readRawHeader(const QString &path) = 0;
    virtual cv::Mat rawPreview(const QString &path) = 0;
    // Demosaics a camera raw again with the engine's settings; `cancelled`
    // is polled and `progress` told the part done (0 to 1).
    virtual RawDevelopResult developRaw(const QString &path, const RawDevelopSettings &settings,
                                        const std::function<bool()> &cancelled,
                                        const std::function<void(double)> &progress) = 0;

    // The thread budget of the library's own workers.
    virtual void setThreads(int threads) = 0;
    virtual int threads() = 0;

    // The library, loaded on the first call; null when it cannot be loaded,
    // with the reason in *error. Thread-safe.
    static ImageLibrary *get(QString *error = nullptr);
    // Whether the plug-in has been loaded by this process.
    static bool isLoaded();
    // The one place the plug-in is loaded from.
    static QString location();
    // The thread budget for the library: handed over now if it is loaded,
    // else when it is (never set: the library's own default).
    static void useThreads(int threads);
    // Loads the plug-in file `file` (not the shared instance); for tests.
    static ImageLibrary *loadFrom(const QString &file, QString *error);
};

// The plug-in's entry point: its library, or null for another interface version.
extern "C" {
using ImageLibraryEntry = ImageLibrary *(*)(int interfaceVersion);
}
