// Exposure and lighting: global curves and a local gain from the whole image.

#include "engine/Kernels.h"

#include "CategoryFacts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pixwork {

using namespace kernels;

namespace {

// Local lightness gain from an equalised copy of the whole image, sampled at
// the tile's position so every region of the image agrees.
cv::Mat localGainMap(const ImageStats &stats, double clip)
{
    // The gain is the equalised luma of the thumbnail over its plain luma, blurred so that CLAHE's
    // local jumps don't show as edges. The 0.02 on both sides keeps the divisor above zero and
    // tames the gain in black.
    cv::Mat y, y8, eq, g;
    lumaOf(stats.thumb, y);
    y.convertTo(y8, CV_8U, 255.0);
    auto clahe = cv::createCLAHE(clip, cv::Size(8, 8));
    clahe->apply(y8, eq);
    cv::Mat eqf, yf;
    eq.convertTo(eqf, CV_32F, 1.0 / 255.0);
    cv::Mat num = eqf + 0.02, den = y + 0.02;
    cv::divide(num, den, g);
    gaussian(g, g, 3.0);
    return g;
}

cv::Mat sampleMap(const cv::Mat &map, const ImageStats &stats, cv::Point origin, cv::Size size)
{
    const double k = double(map.cols) / std::max(1, stats.fullSize.width);
    const double ky = double(map.rows) / std::max(1, stats.fullSize.height);
    // Maps tile pixels to map pixels by their centres. With k = 0.1 and origin.x = 1000, the first
    // column reads the map at 0.1 x 1000.5 - 0.5 = 99.55. Positions just outside the map repeat
    // its border.
    cv::Matx23d m(k, 0, k * (origin.x + 0.5) - 0.5, 0, ky, ky * (origin.y + 0.5) - 0.5);
    cv::Mat out;
    cv::warpAffine(map, out, m, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return out;
}

void applyLumaCurve(cv::Mat &rgb, const cv::Mat &y, const cv::Mat &yNew)
{
    // Scale colour with lightness; near black, shift instead of scaling.
    cv::Mat ratio;
    // `y` must be the luma of `rgb` before the change. One ratio for all three channels keeps
    // their proportions.
    cv::divide(yNew + 0.01, y + 0.01, ratio);
    cv::Mat ch[3];
    cv::split(rgb, ch);
    for (auto &c : ch)
        c = c.mul(ratio);
    cv::merge(ch, 3, rgb);
}

} // namespace

TileOp exposureOp(const OpContext &filter)
{
    const QString &model = filter.model;
    // Any other model adjusts as "Exposure G".
    const ModelParams params = filterParams(pixfacts::Category::ExposureAdjust, model, filter.params);
    const ImageStats &stats = filter.stats();
    if (model == QLatin1String("Color Light General") || model == QLatin1String("Color Light Underexposed")) {
        const bool under = model == QLatin1String("Color Light Underexposed");
        const double lighting = params.number("lighting");
        const double highlight = params.number("highlight");
        const double shadow = params.number("shadow");
        const bool adjustColor = params.flag("adjustColor");
        // Lighting 1 is neutral; 1.5 doubles the luma and 0.5 halves it.
        double gain = std::pow(2.0, 2.0 * (lighting - 1.0));
        double shadowLift = 0.0;
        if (under) {
            // Only ever brightens: a median of 0.14 gives x3, one of 0.42 or more leaves the gain
            // alone.
            gain *= std::clamp(0.42 / std::max(0.02, stats.medianLuma), 1.0, 4.0);
            shadowLift = 0.3;
        }
        cv::Vec3f colorGain(1, 1, 1);
        if (adjustColor)
            for (int c = 0; c < 3; ++c)
                colorGain[c] = float(1.0 + 0.3 * (stats.grayWorldGains[c] - 1.0));
        const float hs = float(0.5 * (highlight - 1.0)), ss = float(0.5 * (shadow - 1.0) + shadowLift);
        const float g = float(gain);
        // Each pixel depends on itself alone, so the tile needs no margin.
        return makeOp(0, [=](const cv::Mat &in, cv::Mat &out, cv::Point) {
            cv::Mat y, yNew(in.size(), CV_32F);
            lumaOf(in, y);
            for (int r = 0; r < y.rows; ++r) {
                const float *p = y.ptr<float>(r);
                float *q = yNew.ptr<float>(r);
                for (int c = 0; c < y.cols; ++c) {
                    float v = p[c] * g;
                    // Soft shoulder instead of a hard clip above white.
                    if (v > 0.8f)
                        v = 0.8f + 0.2f * std::tanh((v - 0.8f) / 0.2f);
                    // Both weights are zero at 0 and 1, so black and white stay put; shadows peak
                    // at v = 1/3, highlights at 2/3.
                    const float sb = 4.0f * v * (1 - v) * (1 - v);
                    const float hb = 4.0f * v * v * (1 - v);
                    q[c] = std::clamp(v + ss * sb + hs * hb, 0.0f, 1.0f);
                }
            }
            in.copyTo(out);
            applyLumaCurve(out, y, yNew);
            if (adjustColor)
                cv::multiply(out, cv::Scalar(colorGain[0], colorGain[1], colorGain[2]), out);
        });
    }

    // "Exposure G": pull the mean lightness toward mid-grey by p, with a
    // local contrast equalisation blended by |p|.
    const double p = params.number("param1");
    // Keeps log(mean) away from zero, which a white image would otherwise divide by.
    const double mean = std::clamp(stats.meanLuma, 0.02, 0.98);
    // The exponent that sends the mean to 0.5: a mean of 0.25 gives 0.5. Below, p = 1 applies it
    // fully, p = 0 gives exponent 1, and p = -1 gives 1.5, darkening 0.25 to 0.125.
    const double gamma = std::log(0.5) / std::log(mean);
    const double e = std::clamp(1.0 + p * (gamma - 1.0), 0.2, 5.0);
    const double a = std::min(1.0, std::abs(p));
    const cv::Mat gainMap = a > 0.01 ? localGainMap(stats, 1.0 + 2.0 * std::abs(p)) : cv::Mat();
    // `stats` is a reference, but [=] copies the object, so the op doesn't depend on the filter's
    // lifetime for it.
    return makeOp(0, [=](const cv::Mat &in, cv::Mat &out, cv::Point origin) {
        cv::Mat y, yNew;
        lumaOf(in, y);
        cv::pow(cv::max(y, 1e-6), e, yNew);
        if (!gainMap.empty()) {
            const cv::Mat localGain = sampleMap(gainMap, stats, origin, in.size());
            cv::Mat eq = yNew.mul(localGain);
            // At most half of the local gain is mixed in: p = 0.5 weighs it 0.25, so a gain of 1.4
            // acts as 1.1.
            yNew = yNew + 0.5 * a * (eq - yNew);
        }
        in.copyTo(out);
        applyLumaCurve(out, y, yNew);
    });
}

} // namespace pixwork
