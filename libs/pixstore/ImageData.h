#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QStringView>
#include <QVariantMap>

#include <opencv2/core/mat.hpp>

#include <memory>
#include <utility>

// The shared image container that travels between the reader, the engine,
// the writer and the views inside variant maps (under the key "image").
//
// An ImageData is immutable and cheap to copy: copies share the pixels and
// the attributes. Pixels keep the precision the work needs: 8-bit or 16-bit
// unsigned, or 32-bit float in 0..1, with 1, 3 or 4 interleaved channels in
// RGB(A) order. The "with..." functions return a new ImageData that shares
// everything it does not change.
class ImageData
{
public:
    // Matches TImageSettings::ResolutionUnit (Pixels means no physical unit).
    enum ResolutionUnit { Pixels = 1, Inches = 2, Centimeters = 3 };

    ImageData() = default;
    // Takes shared ownership of the pixels; nobody may write to them afterwards.
    explicit ImageData(const cv::Mat &pixels);

    bool isNull() const { return !d || d->pixels.empty(); }
    int width() const { return d ? d->pixels.cols : 0; }
    int height() const { return d ? d->pixels.rows : 0; }
    QSize size() const { return {width(), height()}; }
    // The whole image as a region in pixels (empty for a null image).
    QRect roi() const { return {0, 0, width(), height()}; }
    int channels() const { return d ? d->pixels.channels() : 0; }
    // CV_8U, CV_16U or CV_32F; -1 for a null image.
    int depth() const { return d ? d->pixels.depth() : -1; }
    int bitsPerSample() const;
    qint64 byteCount() const;

    // Read-only by contract: the matrix is shared with every copy.
    const cv::Mat &pixels() const;

    QByteArray iccProfile() const { return d ? d->iccProfile : QByteArray(); }
    // Metadata under OpenImageIO attribute names ("EXIF:Make", "Orientation"...).
    QVariantMap metadata() const { return d ? d->metadata : QVariantMap(); }
    // Pixels per unit, x and y; (0, 0) when the file carries none.
    QPointF resolution() const { return d ? d->resolution : QPointF(); }
    ResolutionUnit resolutionUnit() const { return d ? d->resolutionUnit : Pixels; }
    // What the source file held before any conversion.
    int originalBitDepth() const { return d ? d->originalBitDepth : 0; }
    int originalChannels() const { return d ? d->originalChannels : 0; }
    // Linear, scene-referred data straight from a raw decode.
    bool isRawLinear() const { return d && d->rawLinear; }

    ImageData withPixels(const cv::Mat &pixels) const;
    ImageData withIccProfile(const QByteArray &profile) const;
    ImageData withMetadata(const QVariantMap &metadata) const;
    ImageData withResolution(QPointF resolution, ResolutionUnit unit) const;
    // The resolution a file states: x and y (y missing or 0: as x) in its
    // unit ("in"/"inch" or "cm"/"centimeter", in any case). A file that
    // states none, or no such unit, has no resolution, counted in inches.
    static std::pair<QPointF, ResolutionUnit> statedResolution(double x, double y, QStringView unit);
    ImageData withOriginalFormat(int bitDepth, int channels) const;
    ImageData withRawLinear(bool rawLinear) const;

    // Same pixel buffer and attributes (identity, not content).
    bool isSharedWith(const ImageData &other) const { return d == other.d; }

    // Helpers for variant maps.
    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static ImageData fromVariant(const QVariant &value);

private:
    struct Data {
        cv::Mat pixels;
        QByteArray iccProfile;
        QVariantMap metadata;
        QPointF resolution;
        ResolutionUnit resolutionUnit = Pixels;
        int originalBitDepth = 0;
        int originalChannels = 0;
        bool rawLinear = false;
    };
    explicit ImageData(std::shared_ptr<const Data> data) : d(std::move(data)) {}
    // The deleter of every Data: a large one whose last holder is the GUI
    // thread is released away from it (PixelMemory::release).
    static void release(const Data *data);
    static std::shared_ptr<Data> makeData(const Data *from = nullptr);
    template<typename Change> ImageData modified(Change change) const;

    std::shared_ptr<const Data> d;
};

Q_DECLARE_METATYPE(ImageData)
