/*
 * Builds and copies the shared record behind an ImageData. Each "with" function goes through
 * modified(), which copies the record, changes the copy and wraps it as a new image, so existing
 * holders see no change. makeData() creates the records and ties them to release(), which hands
 * their deletion to PixelMemory.
 */
#include "ImageData.h"

#include "PixelMemory.h"

namespace {
// pixels() returns a reference, so a null image needs a matrix that outlives the call.
const cv::Mat &emptyMat()
{
    static const cv::Mat empty;
    return empty;
}
} // namespace

void ImageData::release(const Data *data)
{
    if (!data)
        return;
    // The size goes along so that PixelMemory can tell large buffers from small ones. Deleting the
    // record drops one hold on the cv::Mat buffer, which lasts until its last holder is gone.
    const std::size_t bytes = data->pixels.empty() ? 0 : data->pixels.total() * data->pixels.elemSize();
    PixelMemory::release(bytes, [data] { delete data; });
}

std::shared_ptr<ImageData::Data> ImageData::makeData(const Data *from)
{
    // Copying a record is cheap: cv::Mat copies its header and the Qt containers share their
    // contents.
    return std::shared_ptr<Data>(from ? new Data(*from) : new Data, &ImageData::release);
}

ImageData::ImageData(const cv::Mat &pixels)
{
    auto data = makeData();
    data->pixels = pixels;
    // Bits of one channel: 2 bytes give 16, whatever the number of channels.
    data->originalBitDepth = pixels.empty() ? 0 : static_cast<int>(pixels.elemSize1() * 8);
    data->originalChannels = pixels.channels();
    d = std::move(data);
}

int ImageData::bitsPerSample() const
{
    return isNull() ? 0 : static_cast<int>(d->pixels.elemSize1() * 8);
}

qint64 ImageData::byteCount() const
{
    return isNull() ? 0 : static_cast<qint64>(d->pixels.total()) * static_cast<qint64>(d->pixels.elemSize());
}

const cv::Mat &ImageData::pixels() const
{
    return d ? d->pixels : emptyMat();
}

// Also works on a null image, starting from an empty record: metadata set there is kept although
// isNull() stays true.
template<typename Change>
ImageData ImageData::modified(Change change) const
{
    auto data = makeData(d.get());
    change(*data);
    return ImageData(std::shared_ptr<const Data>(std::move(data)));
}

// The original bit depth and channels stay: a 16-bit source converted to 8 bits still reports 16
// as its original depth.
ImageData ImageData::withPixels(const cv::Mat &pixels) const
{
    return modified([&](Data &data) { data.pixels = pixels; });
}

ImageData ImageData::withIccProfile(const QByteArray &profile) const
{
    return modified([&](Data &data) { data.iccProfile = profile; });
}

ImageData ImageData::withMetadata(const QVariantMap &metadata) const
{
    return modified([&](Data &data) { data.metadata = metadata; });
}

ImageData ImageData::withResolution(QPointF resolution, ResolutionUnit unit) const
{
    return modified([&](Data &data) {
        data.resolution = resolution;
        data.resolutionUnit = unit;
    });
}

std::pair<QPointF, ImageData::ResolutionUnit> ImageData::statedResolution(double x, double y, QStringView unit)
{
    const auto is = [&](const char *word) { return unit.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    const ResolutionUnit stated = is("cm") || is("centimeter") ? Centimeters
                                : is("in") || is("inch")       ? Inches
                                                               : Pixels;
    // (300, 0, "inch") gives 300 x 300 per inch; without a positive x, y is ignored.
    if (x > 0 && stated != Pixels)
        return {QPointF(x, y > 0 ? y : x), stated};
    return {QPointF(), Inches};
}

ImageData ImageData::withOriginalFormat(int bitDepth, int channels) const
{
    return modified([&](Data &data) {
        data.originalBitDepth = bitDepth;
        data.originalChannels = channels;
    });
}

ImageData ImageData::withRawLinear(bool rawLinear) const
{
    return modified([&](Data &data) { data.rawLinear = rawLinear; });
}

ImageData ImageData::fromVariant(const QVariant &value)
{
    return value.canConvert<ImageData>() ? value.value<ImageData>() : ImageData();
}
