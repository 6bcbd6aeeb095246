#include "LensCorrection.h"

#include <lensfun.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Qt's "emit" keyword would clash with a function of the same name in TBB.
#pragma push_macro("emit")
#undef emit
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#pragma pop_macro("emit")

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace LensCorrection {

namespace {

// Square tiles of the output image, each remapped on its own.
constexpr int Tile = 256;
// Rows of the vignetting gain computed at once.
constexpr int Band = 32;
// Gamma with which the gain of linear light is carried over to gamma-encoded
// values (close to the sRGB curve above its short linear toe).
constexpr double EncodingGamma = 2.2;
// The database's lookups are assumed to be read-only, but it does not
// promise so: they run one at a time.
std::mutex lookupMutex;

const lfDatabase *database()
{
    static const lfDatabase *db = [] {
        auto *loaded = new lfDatabase;
        const lfError error = loaded->Load();
        if (error != LF_NO_ERROR)
            qWarning() << "Lens database could not be loaded (error" << int(error) << "): lens correction is off";
        return loaded;
    }();
    return db;
}

double number(const QVariant &value)
{
    const QVariant v = value.typeId() == QMetaType::QVariantList ? value.toList().value(0) : value;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok && std::isfinite(n) && n > 0 ? n : 0.0;
}

struct Match {
    const lfCamera *camera = nullptr;
    const lfLens *lens = nullptr;
    float focal = 0;
    float aperture = 0; // 0 when unknown
};

template<typename T>
struct LfArray {
    const T **items = nullptr;
    ~LfArray() { lf_free(items); }
    int count() const
    {
        int n = 0;
        while (items && items[n])
            ++n;
        return n;
    }
};

bool lookUp(const QVariantMap &metadata, Match *match)
{
    const QByteArray make = metadata.value(QStringLiteral("EXIF:Make")).toString().trimmed().toUtf8();
    const QByteArray model = metadata.value(QStringLiteral("EXIF:Model")).toString().trimmed().toUtf8();
    const QByteArray lensName = metadata.value(QStringLiteral("EXIF:LensModel")).toString().trimmed().toUtf8();
    if (make.isEmpty() || model.isEmpty())
        return false;
    const lfDatabase *db = database();

    std::lock_guard<std::mutex> lock(lookupMutex);
    LfArray<lfCamera> cameras;
    cameras.items = db->FindCamerasExt(make.constData(), model.constData(), 0);
    if (cameras.count() == 0)
        return false;
    const lfCamera *camera = cameras.items[0];
    if (!(camera->CropFactor > 0))
        return false;

    LfArray<lfLens> lenses;
    lenses.items = db->FindLenses(camera, nullptr, lensName.isEmpty() ? nullptr : lensName.constData(), 0);
    // Without a lens name only a camera's one built-in lens is certain.
    if (lenses.count() == 0 || (lensName.isEmpty() && lenses.count() != 1))
        return false;
    const lfLens *lens = lenses.items[0];

    double focal = number(metadata.value(QStringLiteral("EXIF:FocalLength")));
    if (focal <= 0 && lens->MinFocal > 0 && lens->MinFocal == lens->MaxFocal)
        focal = lens->MinFocal;
    if (focal <= 0)
        return false;
    // A focal length the lens cannot have means the wrong lens was found.
    if (lens->MinFocal > 0 && lens->MaxFocal >= lens->MinFocal
        && (focal < lens->MinFocal * 0.98 || focal > lens->MaxFocal * 1.02))
        return false;

    match->camera = camera;
    match->lens = lens;
    match->focal = float(focal);
    match->aperture = float(number(metadata.value(QStringLiteral("EXIF:FNumber"))));
    return true;
}

constexpr int CorrectionFlags = LF_MODIFY_DISTORTION | LF_MODIFY_TCA | LF_MODIFY_VIGNETTING;

// A modifier for an image of `size` set up for every correction the lens'
// data allows; returns the corrections in effect.
int initialize(lfModifier &modifier, const Match &match, bool autoScale)
{
    int flags = LF_MODIFY_DISTORTION | LF_MODIFY_TCA;
    if (match.aperture > 0)
        flags |= LF_MODIFY_VIGNETTING;
    if (autoScale)
        flags |= LF_MODIFY_SCALE;
    // The focus distance is not in the metadata; vignetting hardly depends on it.
    const float distance = 1000.f;
    const float aperture = match.aperture > 0 ? match.aperture : 8.f;
    return modifier.Initialize(match.lens, LF_PF_F32, match.focal, aperture, distance, autoScale ? 0.f : 1.f,
                               match.lens->Type, flags, false);
}

// Runs fn(0) ... fn(total - 1) on TBB's workers within the pixel thread budget
// (OpenCV's own loop would run whole on this thread while another thread of
// the process is inside one).
void runParallel(int total, const std::function<void(int)> &fn)
{
    const auto loop = [&] { tbb::parallel_for(0, total, [&](int i) { fn(i); }); };
    const int budget = cv::getNumThreads();
    if (budget > 0 && budget < tbb::this_task_arena::max_concurrency()) {
        tbb::task_arena arena(budget);
        arena.execute(loop);
    } else {
        loop();
    }
}

template<typename T>
T scaled(T value, float gain)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::clamp(value * gain, T(0), T(1));
    else
        return cv::saturate_cast<T>(float(value) * gain);
}

template<typename T>
void applyGain(const cv::Mat &src, cv::Mat &dst, const cv::Mat &gain, int colourChannels)
{
    const int cn = src.channels();
    for (int y = 0; y < src.rows; ++y) {
        const T *in = src.ptr<T>(y);
        T *out = dst.ptr<T>(y);
        const float *g = gain.ptr<float>(y);
        for (int x = 0; x < src.cols; ++x) {
            for (int c = 0; c < cn; ++c)
                out[x * cn + c] = c < colourChannels ? scaled(in[x * cn + c], g[x]) : in[x * cn + c];
        }
    }
}

// Brightens the vignetted edges, on the image as the lens drew it.
bool devignette(const cv::Mat &src, cv::Mat &dst, const lfModifier &modifier, bool linear,
                const std::function<bool()> &cancelled)
{
    dst.create(src.size(), src.type());
    const int colourChannels = src.channels() == 4 ? 3 : src.channels();
    std::atomic<bool> stop {false};
    runParallel((src.rows + Band - 1) / Band, [&](int band) {
        if (stop.load(std::memory_order_relaxed) || (cancelled && cancelled())) {
            stop = true;
            return;
        }
        const int y0 = band * Band;
        const int rows = std::min(Band, src.rows - y0);
        cv::Mat gain(rows, src.cols, CV_32F, cv::Scalar(1.0));
        modifier.ApplyColorModification(gain.data, 0.f, float(y0), src.cols, rows, LF_CR_1(INTENSITY),
                                        int(gain.step));
        if (!linear)
            cv::pow(gain, 1.0 / EncodingGamma, gain);
        const cv::Rect strip(0, y0, src.cols, rows);
        cv::Mat out = dst(strip);
        switch (src.depth()) {
        case CV_8U: applyGain<uchar>(src(strip), out, gain, colourChannels); break;
        case CV_16U: applyGain<ushort>(src(strip), out, gain, colourChannels); break;
        default: applyGain<float>(src(strip), out, gain, colourChannels); break;
        }
    });
    return !stop;
}

// Moves every pixel to where the lens should have drawn it. With chromatic
// aberration each colour has its own source position; alpha follows green.
bool undistort(const cv::Mat &src, cv::Mat &dst, const lfModifier &modifier, bool perColour,
               const std::function<bool()> &cancelled)
{
    dst.create(src.size(), src.type());
    const int cn = src.channels();
    const int nx = (src.cols + Tile - 1) / Tile;
    const int ny = (src.rows + Tile - 1) / Tile;
    std::atomic<bool> stop {false};
    runParallel(nx * ny, [&](int index) {
        if (stop.load(std::memory_order_relaxed) || (cancelled && cancelled())) {
            stop = true;
            return;
        }
        const cv::Rect tile = cv::Rect((index % nx) * Tile, (index / nx) * Tile, Tile, Tile) & cv::Rect(0, 0, src.cols, src.rows);
        // Source positions: x, y for the whole pixel, or for red, green, blue.
        const int pairs = perColour ? 3 : 1;
        cv::Mat coords(tile.height, tile.width, CV_32FC(2 * pairs));
        const bool moved = perColour
            ? modifier.ApplySubpixelGeometryDistortion(float(tile.x), float(tile.y), tile.width, tile.height,
                                                       coords.ptr<float>())
            : modifier.ApplyGeometryDistortion(float(tile.x), float(tile.y), tile.width, tile.height,
                                               coords.ptr<float>());
        cv::Mat out = dst(tile);
        if (!moved) {
            src(tile).copyTo(out);
            return;
        }
        const int groups = perColour ? cn : 1;
        cv::Mat map(tile.height, tile.width, CV_32FC2);
        cv::Mat plane;
        for (int g = 0; g < groups; ++g) {
            const int pair = !perColour ? 0 : g < 3 ? g : 1;
            // The positions of this group and the part of the source they read.
            float minX = std::numeric_limits<float>::max(), minY = minX;
            float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
            for (int y = 0; y < tile.height; ++y) {
                const float *in = coords.ptr<float>(y) + 2 * pair;
                cv::Vec2f *m = map.ptr<cv::Vec2f>(y);
                for (int x = 0; x < tile.width; ++x, in += 2 * pairs) {
                    float sx = in[0], sy = in[1];
                    if (!std::isfinite(sx) || !std::isfinite(sy))
                        sx = sy = -1e6f; // far outside: takes the edge's value
                    m[x] = {sx, sy};
                    minX = std::min(minX, sx), maxX = std::max(maxX, sx);
                    minY = std::min(minY, sy), maxY = std::max(maxY, sy);
                }
            }
            // Clamped into the image; the margin covers the bicubic kernel.
            const auto clampTo = [](float v, int hi) { return std::clamp(v, 0.f, float(hi)); };
            const int x0 = std::max(0, int(std::floor(clampTo(minX, src.cols - 1))) - 2);
            const int y0 = std::max(0, int(std::floor(clampTo(minY, src.rows - 1))) - 2);
            const int x1 = std::min(src.cols, int(std::ceil(clampTo(maxX, src.cols - 1))) + 3);
            const int y1 = std::min(src.rows, int(std::ceil(clampTo(maxY, src.rows - 1))) + 3);
            const cv::Rect roi(x0, y0, x1 - x0, y1 - y0);
            map -= cv::Scalar(x0, y0);
            if (perColour)
                cv::extractChannel(src(roi), plane, g);
            cv::Mat result;
            cv::remap(perColour ? plane : src(roi), result, map, cv::noArray(), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
            // The cubic kernel overshoots at sharp edges; keep float data in range.
            if (result.depth() == CV_32F)
                cv::min(cv::max(result, 0.0), 1.0, result);
            if (perColour)
                cv::insertChannel(result, out, g);
            else
                result.copyTo(out);
        }
    });
    return !stop;
}

} // namespace

bool canCorrect(const QVariantMap &metadata)
{
    Match match;
    if (!lookUp(metadata, &match))
        return false;
    // Whether the lens' data covers this focal length (and aperture).
    lfModifier modifier(match.lens, match.camera->CropFactor, 300, 200);
    return (initialize(modifier, match, false) & CorrectionFlags) != 0;
}

Outcome correct(const ImageData &image, const std::function<bool()> &cancelled)
{
    Outcome outcome;
    outcome.image = image;
    Match match;
    if (image.isNull() || !lookUp(image.metadata(), &match))
        return outcome;
    const cv::Mat &src = image.pixels();
    lfModifier modifier(match.lens, match.camera->CropFactor, src.cols, src.rows);
    const int flags = initialize(modifier, match, true);
    if ((flags & CorrectionFlags) == 0)
        return outcome;

    cv::Mat pixels = src;
    if (flags & LF_MODIFY_VIGNETTING) {
        cv::Mat brightened;
        if (!devignette(pixels, brightened, modifier, image.isRawLinear(), cancelled)) {
            outcome.cancelled = true;
            return outcome;
        }
        pixels = brightened;
    }
    if (flags & (LF_MODIFY_DISTORTION | LF_MODIFY_TCA)) {
        const bool perColour = (flags & LF_MODIFY_TCA) && pixels.channels() >= 3;
        cv::Mat moved;
        if (!undistort(pixels, moved, modifier, perColour, cancelled)) {
            outcome.cancelled = true;
            return outcome;
        }
        pixels = moved;
    }
    outcome.image = image.withPixels(pixels);
    outcome.corrected = true;
    return outcome;
}

} // namespace LensCorrection
