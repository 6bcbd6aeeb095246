#include "masks/SelectionModels.h"

#include "masks/AreaReduce.h"
#include "masks/ColourCut.h"
#include "masks/Regions.h"

#include "autopilot/ImageMeasurements.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace masks {

namespace {

// Working sizes: the colour cut sees about a tenth of a megapixel, the edges are
// refined on at most two, the sky is found on a quarter.
constexpr double kCutPixels = 0.1e6;
constexpr double kRefinePixels = 2.0e6;
constexpr double kSkyPixels = 0.25e6;
constexpr double kEncoderPixels = 0.2e6;
constexpr int kSuperpixelLongSide = 1024;

bool cancelled(const std::atomic_bool *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

double fitScale(cv::Size size, double maxPixels)
{
    const double area = double(size.width) * size.height;
    return area > maxPixels ? std::sqrt(maxPixels / area) : 1.0;
}

cv::Size scaledSize(cv::Size size, double scale)
{
    return {std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale)))};
}

// 8-bit RGB of `pixels` at `size` (area-averaged); empty for depths and
// channel counts the models do not take.
cv::Mat rgb8(const cv::Mat &pixels, cv::Size size)
{
    const int depth = pixels.depth(), channels = pixels.channels();
    if (pixels.empty() || (depth != CV_8U && depth != CV_16U && depth != CV_32F && depth != CV_64F)
        || (channels != 1 && channels != 3 && channels != 4))
        return {};
    cv::Mat reduced = pixels;
    if (size != pixels.size())
        reduceArea(pixels, size, reduced);
    cv::Mat eight;
    if (depth == CV_8U)
        eight = reduced;
    else if (depth == CV_16U)
        reduced.convertTo(eight, CV_8U, 1.0 / 257.0);
    else
        reduced.convertTo(eight, CV_8U, 255.0);
    cv::Mat rgb;
    if (channels == 1)
        cv::cvtColor(eight, rgb, cv::COLOR_GRAY2RGB);
    else if (channels == 4)
        cv::cvtColor(eight, rgb, cv::COLOR_RGBA2RGB);
    else
        rgb = eight.data == pixels.data ? eight.clone() : eight;
    return rgb;
}

cv::Mat labOf(const cv::Mat &rgb8u)
{
    cv::Mat f, lab;
    rgb8u.convertTo(f, CV_32F, 1.0 / 255.0);
    cv::cvtColor(f, lab, cv::COLOR_RGB2Lab);
    return lab;
}

// The colour cut draws its models' starting clusters from the thread's
// generator: a fixed state makes the same image give the same mask, and the
// caller's generator is left as it was. A cancel is seen between iterations;
// a side without pixels leaves the seed as it is.
void runColourCut(const cv::Mat &image, cv::Mat &gcMask, int iterations, const std::atomic_bool *cancel)
{
    cv::RNG &rng = cv::theRNG();
    const uint64 saved = rng.state;
    rng.state = 0x5eed5eedULL;
    ColourCut(image, gcMask).run(iterations, cancel);
    rng.state = saved;
}

cv::Mat foregroundOf(const cv::Mat &gcMask)
{
    return (gcMask == cv::GC_FGD) | (gcMask == cv::GC_PR_FGD);
}

// Drops specks: the parts of a 0/255 mask smaller than `minShare` of the
// largest part.
void dropSpecks(cv::Mat &mask, double minShare)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < n; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    std::vector<uchar> keep(size_t(std::max(n, 1)), 0);
    for (int i = 1; i < n; ++i)
        keep[size_t(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= minShare * largest ? 255 : 0;
    for (int y = 0; y < mask.rows; ++y) {
        const int *l = labels.ptr<int>(y);
        uchar *m = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            m[x] = keep[size_t(l[x])];
    }
}

// The guided filter of `src` (CV_32F) by `guide`, computed only where it can
// change something: in tiles whose neighbourhood of twice the radius holds
// more than one value (elsewhere the filter gives the value back), tile by
// tile in parallel. Each tile is filtered with that neighbourhood around it,
// so the result is the filter's over the whole image.
cv::Mat guidedNearEdges(const cv::Mat &guide, const cv::Mat &src, int radius, double eps)
{
    constexpr int kTile = 192;
    const int margin = 2 * radius + 1;
    const cv::Rect whole(cv::Point(0, 0), src.size());
    std::vector<cv::Rect> tiles;
    for (int y = 0; y < src.rows; y += kTile)
        for (int x = 0; x < src.cols; x += kTile)
            tiles.push_back(cv::Rect(x, y, kTile, kTile) & whole);
    std::vector<uchar> active(tiles.size(), 0);
    cv::parallel_for_(cv::Range(0, int(tiles.size())), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i) {
            const cv::Rect &t = tiles[size_t(i)];
            const cv::Rect around = cv::Rect(t.x - margin, t.y - margin, t.width + 2 * margin, t.height + 2 * margin) & whole;
            double lo = 0, hi = 0;
            cv::minMaxLoc(src(around), &lo, &hi);
            active[size_t(i)] = hi > lo;
        }
    });
    cv::Mat out = src.clone();
    std::vector<int> work;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (active[i])
            work.push_back(int(i));
    cv::parallel_for_(cv::Range(0, int(work.size())), [&](const cv::Range &range) {
        for (int k = range.start; k < range.end; ++k) {
            const cv::Rect &t = tiles[size_t(work[size_t(k)])];
            const cv::Rect around = cv::Rect(t.x - margin, t.y - margin, t.width + 2 * margin, t.height + 2 * margin) & whole;
            const cv::Mat filtered = guidedFilter(guide(around), src(around), radius, eps);
            filtered(cv::Rect(t.tl() - around.tl(), t.size())).copyTo(out(t));
        }
    });
    return out;
}

// A coarse 0/255 selection brought to the input size: its edge follows the
// image's edges (guided filter on the refine copy), and the sensitivity moves
// where the softened edge is cut (0.5 at the middle).
cv::Mat refineToInput(const cv::Mat &coarse, const cv::Mat &refineRgb, cv::Size inputSize, double sensitivity,
                      const std::atomic_bool *cancel)
{
    cv::Mat up;
    coarse.convertTo(up, CV_32F, 1.0 / 255.0);
    cv::resize(up, up, refineRgb.size(), 0, 0, cv::INTER_LINEAR);
    if (cancelled(cancel))
        return {};
    const int radius = std::max(2, int(std::lround(std::max(refineRgb.cols, refineRgb.rows) / 160.0)));
    const cv::Mat guided = guidedNearEdges(refineRgb, up, radius, 0.04 * 255 * 0.04 * 255);
    if (cancelled(cancel))
        return {};
    const double centre = 0.5 + (0.5 - std::clamp(sensitivity, 0.0, 1.0)) * 0.3;
    constexpr double kGain = 3.0;
    cv::Mat mask;
    guided.convertTo(mask, CV_8U, 255.0 * kGain, 255.0 * (0.5 - kGain * centre));
    if (mask.size() != inputSize)
        cv::resize(mask, mask, inputSize, 0, 0, cv::INTER_LINEAR);
    return mask;
}

// The images every model starts from: the refine copy (at most 2 MP) and the
// cut copy (about 0.1 MP), both 8-bit RGB.
struct WorkImages
{
    cv::Mat refine, cut;
    double refineScale = 1, cutScale = 1;   // pixels per input pixel
    bool valid() const { return !refine.empty(); }
};

WorkImages workImages(const cv::Mat &pixels)
{
    WorkImages w;
    // A whole reduction factor: area averaging by whole factors is several
    // times faster than by fractions.
    const double factor = std::ceil(1.0 / fitScale(pixels.size(), kRefinePixels) - 1e-9);
    const cv::Size refineSize(std::max(1, int(pixels.cols / factor)), std::max(1, int(pixels.rows / factor)));
    w.refine = rgb8(pixels, refineSize);
    if (w.refine.empty())
        return w;
    w.refineScale = double(w.refine.cols) / pixels.cols;
    const double s = fitScale(w.refine.size(), kCutPixels);
    if (s < 1.0)
        reduceArea(w.refine, scaledSize(w.refine.size(), s), w.cut);
    else
        w.cut = w.refine;
    w.cutScale = double(w.cut.cols) / pixels.cols;
    return w;
}

float percentileOf(const cv::Mat &values32f, double p)
{
    std::vector<float> v(values32f.begin<float>(), values32f.end<float>());
    if (v.empty())
        return 0.f;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// How unlike the border each pixel's colour is (0..1): the distance in Lab
// to the nearest of the border's colours, read as the means of 32 stretches
// of a band along the four edges.
cv::Mat borderContrast(const cv::Mat &lab, int band)
{
    std::vector<cv::Vec3f> prototypes;
    const int w = lab.cols, h = lab.rows;
    constexpr int kStretches = 8;
    for (int i = 0; i < kStretches; ++i) {
        const int x0 = w * i / kStretches, x1 = std::max(x0 + 1, w * (i + 1) / kStretches);
        const int y0 = h * i / kStretches, y1 = std::max(y0 + 1, h * (i + 1) / kStretches);
        const cv::Rect r[4] = {cv::Rect(x0, 0, x1 - x0, band), cv::Rect(x0, h - band, x1 - x0, band),
                               cv::Rect(0, y0, band, y1 - y0), cv::Rect(w - band, y0, band, y1 - y0)};
        for (const cv::Rect &rr : r) {
            const cv::Rect c = rr & cv::Rect(0, 0, w, h);
            if (c.empty())
                continue;
            const cv::Scalar m = cv::mean(lab(c));
            prototypes.push_back(cv::Vec3f(float(m[0]), float(m[1]), float(m[2])));
        }
    }
    cv::Mat distance(lab.size(), CV_32F);
    cv::parallel_for_(cv::Range(0, lab.rows), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const cv::Vec3f *p = lab.ptr<cv::Vec3f>(y);
            float *d = distance.ptr<float>(y);
            for (int x = 0; x < lab.cols; ++x) {
                float best = 1e9f;
                for (const cv::Vec3f &q : prototypes) {
                    const float dl = p[x][0] - q[0], da = p[x][1] - q[1], db = p[x][2] - q[2];
                    best = std::min(best, dl * dl + da * da + db * db);
                }
                d[x] = std::sqrt(best);
            }
        }
    });
    // Saturating: clearly different colours all count alike, however far
    // apart (a few Lab units are noise and shading).
    cv::Mat contrast;
    cv::exp(distance * (-1.0 / 20.0), contrast);
    return 1.0 - contrast;
}

// Where the picture is in focus more than at its border (0..1): local
// Laplacian energy against the border's.
cv::Mat focusContrast(const cv::Mat &lab, int band)
{
    cv::Mat luma, lap;
    cv::extractChannel(lab, luma, 0);
    cv::Laplacian(luma, lap, CV_32F, 3);
    lap = cv::abs(lap);
    const double sigma = std::max(2.0, std::max(lab.cols, lab.rows) / 60.0);
    cv::GaussianBlur(lap, lap, cv::Size(0, 0), sigma);
    cv::Mat borderMask(lab.size(), CV_8U, cv::Scalar(255));
    borderMask(cv::Rect(band, band, std::max(0, lab.cols - 2 * band), std::max(0, lab.rows - 2 * band))).setTo(0);
    const double borderLevel = cv::mean(lap, borderMask)[0];
    const double top = percentileOf(lap, 0.99);
    cv::Mat focus;
    if (top - borderLevel < 1.0)
        return cv::Mat::zeros(lab.size(), CV_32F);
    lap.convertTo(focus, CV_32F, 1.0 / (top - borderLevel), -borderLevel / (top - borderLevel));
    cv::max(focus, 0.0, focus);
    cv::min(focus, 1.0, focus);
    return focus;
}

// The saliency hint at `size` (0..1, softened); measured on the cut copy when
// the analysis gave none.
cv::Mat saliencyAt(const ModelHints &hints, const cv::Mat &cutRgb)
{
    cv::Mat mask = hints.saliency;
    if (mask.empty()) {
        const autopilot::AnalysisImage analysis = autopilot::prepareAnalysisImage(cutRgb, false);
        mask = autopilot::detectSaliency(analysis).mask;
    }
    cv::Mat out;
    if (mask.empty())
        return cv::Mat::zeros(cutRgb.size(), CV_32F);
    cv::Mat m8 = mask;
    if (m8.channels() != 1)
        cv::extractChannel(mask, m8, 0);
    m8.convertTo(out, CV_32F, m8.depth() == CV_8U ? 1.0 / 255.0 : 1.0);
    cv::resize(out, out, cutRgb.size(), 0, 0, cv::INTER_LINEAR);
    cv::GaussianBlur(out, out, cv::Size(0, 0), std::max(1.0, std::max(out.cols, out.rows) / 80.0));
    return out;
}

// The subject's trimap on the cut copy (cv::GC_* values): a score of colour
// contrast against the border, saliency and focus, cut at its Otsu threshold
// (moved by the sensitivity), as the colour cut's seed. All GC_BGD when
// nothing stands out; an empty Mat when cancelled.
cv::Mat subjectTrimap(const WorkImages &w, double sensitivity, const ModelHints &hints, const std::atomic_bool *cancel)
{
    const cv::Mat lab = labOf(w.cut);
    const int band = std::max(2, int(std::lround(0.03 * std::min(lab.cols, lab.rows))));
    const cv::Mat contrast = borderContrast(lab, band);
    const cv::Mat focus = focusContrast(lab, band);
    if (cancelled(cancel))
        return {};
    const cv::Mat saliency = saliencyAt(hints, w.cut);
    if (cancelled(cancel))
        return {};
    // Colour and saliency say what stands out; where part of the picture is
    // sharper than its border, what is out of focus is held back.
    cv::Mat score = (0.6 * contrast + 0.4 * saliency).mul(0.2 + 0.8 * focus);
    cv::Mat score8;
    score.convertTo(score8, CV_8U, 255.0);
    double lo = 0, hi = 0;
    cv::minMaxLoc(score8, &lo, &hi);
    if (hi - lo < 30)   // nothing stands out
        return cv::Mat::zeros(lab.size(), CV_8U);
    cv::Mat ignored;
    const double otsu = cv::threshold(score8, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const double threshold = std::clamp(otsu * std::exp((0.5 - std::clamp(sensitivity, 0.0, 1.0)) * 1.2), 1.0, 254.0);

    cv::Mat seed = score8 >= threshold;
    if (cv::countNonZero(seed) == 0)
        return cv::Mat::zeros(lab.size(), CV_8U);
    cv::Mat gc(lab.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    gc.setTo(cv::GC_PR_FGD, seed);
    cv::Mat sure = score8 >= (threshold + 255.0) / 2;
    cv::erode(sure, sure, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    gc.setTo(cv::GC_FGD, sure);
    cv::Mat border(lab.size(), CV_8U, cv::Scalar(255));
    border(cv::Rect(band, band, std::max(0, lab.cols - 2 * band), std::max(0, lab.rows - 2 * band))).setTo(0);
    gc.setTo(cv::GC_BGD, border & ~seed);
    return gc;
}

// The subject on the cut copy, 0/255: the colour cut from the trimap,
// without its specks.
cv::Mat subjectCut(const WorkImages &w, double sensitivity, const ModelHints &hints, const std::atomic_bool *cancel)
{
    cv::Mat gc = subjectTrimap(w, sensitivity, hints, cancel);
    if (gc.empty() || cv::countNonZero(gc) == 0)
        return gc;
    runColourCut(w.cut, gc, 3, cancel);
    if (cancelled(cancel))
        return {};
    cv::Mat subject = foregroundOf(gc);
    dropSpecks(subject, 0.02);
    return subject;
}

cv::Mat subjectMask(const cv::Mat &pixels, const WorkImages &w, double sensitivity, const ModelHints &hints,
                    const std::atomic_bool *cancel)
{
    const cv::Mat cut = subjectCut(w, sensitivity, hints, cancel);
    if (cut.empty())
        return {};
    return refineToInput(cut, w.refine, pixels.size(), sensitivity, cancel);
}

// Head and shoulders below each face, cut out with the colour cut; an empty Mat
// when there is no face.
cv::Mat portraitCut(const WorkImages &w, cv::Size inputSize, const ModelHints &hints, const std::atomic_bool *cancel)
{
    std::vector<cv::Rect2d> faces = hints.faces;
    if (faces.empty()) {
        const autopilot::AnalysisImage analysis = autopilot::prepareAnalysisImage(w.refine, false);
        const autopilot::Saliency saliency = autopilot::detectSaliency(analysis);
        if (cancelled(cancel))
            return {};
        for (const autopilot::Face &f : autopilot::detectFaces(analysis, saliency))
            faces.push_back(cv::Rect2d(f.box.x / w.refineScale, f.box.y / w.refineScale,
                                       f.box.width / w.refineScale, f.box.height / w.refineScale));
    }
    const cv::Rect whole(cv::Point(0, 0), inputSize);
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [&](const cv::Rect2d &f) { return (f & cv::Rect2d(whole)).area() <= 0; }),
                faces.end());
    if (faces.empty())
        return {};

    const cv::Size size = w.cut.size();
    const double s = w.cutScale;
    cv::Mat likely = cv::Mat::zeros(size, CV_8U), sure = cv::Mat::zeros(size, CV_8U), reach = cv::Mat::zeros(size, CV_8U);
    for (const cv::Rect2d &f : faces) {
        const double fx = f.x * s, fy = f.y * s, fw = std::max(2.0, f.width * s), fh = std::max(2.0, f.height * s);
        const cv::Point2d c(fx + fw / 2, fy + fh / 2);
        // The head: the face with hair and chin; the shoulders: a body three
        // faces wide from the chin down, at most three faces tall.
        cv::ellipse(likely, cv::Point(c - cv::Point2d(0, 0.1 * fh)), cv::Size(int(0.75 * fw), int(0.85 * fh)), 0, 0,
                    360, cv::Scalar(255), cv::FILLED);
        const cv::Rect body(cv::Point(int(c.x - 1.5 * fw), int(fy + 1.05 * fh)),
                            cv::Point(int(c.x + 1.5 * fw), int(fy + 4.0 * fh)));
        cv::rectangle(likely, body, cv::Scalar(255), cv::FILLED);
        cv::rectangle(likely, cv::Rect(cv::Point(int(c.x - 0.4 * fw), int(fy + 0.8 * fh)),
                                       cv::Point(int(c.x + 0.4 * fw), int(fy + 1.2 * fh))),
                      cv::Scalar(255), cv::FILLED);
        cv::rectangle(sure, cv::Rect(cv::Point(int(fx), int(fy)), cv::Point(int(std::ceil(fx + fw)), int(std::ceil(fy + fh)))),
                      cv::Scalar(255), cv::FILLED);
        cv::rectangle(reach, cv::Rect(cv::Point(int(c.x - 2.5 * fw), int(fy - 1.0 * fh)),
                                      cv::Point(int(c.x + 2.5 * fw), int(fy + 5.0 * fh))),
                      cv::Scalar(255), cv::FILLED);
    }
    cv::Mat gc(size, CV_8U, cv::Scalar(cv::GC_BGD));
    gc.setTo(cv::GC_PR_BGD, reach);
    gc.setTo(cv::GC_PR_FGD, likely);
    gc.setTo(cv::GC_FGD, sure);
    runColourCut(w.cut, gc, 3, cancel);
    if (cancelled(cancel))
        return {};
    cv::Mat portrait = foregroundOf(gc);
    portrait.setTo(255, sure);
    dropSpecks(portrait, 0.02);
    return portrait;
}

// The sky on a quarter-megapixel copy, 0/255: bright or blue pixels of
// little texture in parts that touch the top edge, with the small holes
// (birds, wires, wisps) they enclose.
cv::Mat skyCut(const cv::Mat &refineRgb, double sensitivity, const std::atomic_bool *cancel)
{
    cv::Mat rgb = refineRgb;
    const double s = fitScale(rgb.size(), kSkyPixels);
    if (s < 1.0)
        reduceArea(refineRgb, scaledSize(refineRgb.size(), s), rgb);
    const cv::Mat lab = labOf(rgb);
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    // Texture: the detail left once the smooth shading (gradients of the sky,
    // soft cloud edges) is taken away.
    cv::Mat smooth, base, texture;
    cv::GaussianBlur(planes[0], smooth, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(smooth, base, cv::Size(0, 0), 2.0);
    texture = cv::abs(smooth - base);
    cv::blur(texture, texture, cv::Size(5, 5));
    if (cancelled(cancel))
        return {};
    const double k = std::exp((std::clamp(sensitivity, 0.0, 1.0) - 0.5) * 1.2);
    const cv::Mat calm = texture < 1.5 * k;
    const cv::Mat bright = planes[0] > 60.0 / k;
    const cv::Mat blue = (planes[2] < -8.0 / k) & (planes[0] > 20.0);
    cv::Mat candidate = (bright | blue) & calm;
    cv::morphologyEx(candidate, candidate, cv::MORPH_OPEN, cv::Mat());

    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(candidate, labels, stats, centroids, 4, CV_32S);
    std::vector<uchar> atTop(size_t(std::max(n, 1)), 0);
    const int *top = labels.ptr<int>(0);
    const double minArea = 0.005 * double(labels.total());
    for (int x = 0; x < labels.cols; ++x)
        if (top[x] > 0 && stats.at<int>(top[x], cv::CC_STAT_AREA) >= minArea)
            atTop[size_t(top[x])] = 255;
    cv::Mat sky(labels.size(), CV_8U);
    for (int y = 0; y < labels.rows; ++y) {
        const int *l = labels.ptr<int>(y);
        uchar *m = sky.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            m[x] = atTop[size_t(l[x])];
    }
    // Holes the sky surrounds and that touch no edge of the picture.
    cv::Mat holes = ~sky;
    const int h = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 4, CV_32S);
    const double maxHole = 0.02 * double(labels.total());
    for (int i = 1; i < h; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int bw = stats.at<int>(i, cv::CC_STAT_WIDTH), bh = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (x > 0 && y > 0 && x + bw < labels.cols && y + bh < labels.rows
            && stats.at<int>(i, cv::CC_STAT_AREA) <= maxHole)
            sky.setTo(255, labels == i);
    }
    return sky;
}

cv::Mat textMask(const cv::Mat &pixels, const WorkImages &w, const ModelHints &hints)
{
    std::vector<cv::Rect> regions = hints.textRegions;
    if (regions.empty()) {
        const autopilot::AnalysisImage analysis = autopilot::prepareAnalysisImage(w.refine, false);
        for (const cv::Rect &r : autopilot::detectTextRegions(analysis)) {
            const cv::Point tl(int(std::floor(r.x / w.refineScale)), int(std::floor(r.y / w.refineScale)));
            const cv::Point br(int(std::ceil(r.br().x / w.refineScale)), int(std::ceil(r.br().y / w.refineScale)));
            regions.push_back(cv::Rect(tl, br));
        }
    }
    cv::Mat mask = cv::Mat::zeros(pixels.size(), CV_8U);
    const cv::Rect whole(cv::Point(0, 0), pixels.size());
    for (const cv::Rect &r : regions) {
        // Grown by a quarter of the line's height: descenders, accents and
        // the ring of background the letters are read against.
        const int pad = std::max(2, std::min(r.width, r.height) / 4);
        const cv::Rect grown = cv::Rect(r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad) & whole;
        if (!grown.empty())
            mask(grown).setTo(255);
    }
    return mask;
}

cv::Mat complement(const cv::Mat &mask)
{
    if (mask.empty())
        return {};
    cv::Mat out;
    cv::bitwise_not(mask, out);
    return out;
}

// Every connected part of each label becomes a label of its own; parts
// smaller than `minSize` join the part met just before them in raster order
// (left of or above their first pixel), so that every label stays one
// connected region. Labels are numbered in raster order of first appearance.
int connectedRelabel(const cv::Mat &labels, cv::Mat &out, int minSize)
{
    const int w = labels.cols, h = labels.rows;
    cv::Mat part(labels.size(), CV_32S, cv::Scalar(-1));
    std::vector<int> size, parent;
    std::vector<cv::Point> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (part.at<int>(y, x) >= 0)
                continue;
            const int id = int(size.size());
            const int value = labels.at<int>(y, x);
            // The part met before: left, else above (both seen already).
            int before = -1;
            if (x > 0)
                before = part.at<int>(y, x - 1);
            else if (y > 0)
                before = part.at<int>(y - 1, x);
            int count = 0;
            part.at<int>(y, x) = id;
            stack.assign(1, cv::Point(x, y));
            while (!stack.empty()) {
                const cv::Point p = stack.back();
                stack.pop_back();
                ++count;
                const cv::Point next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
                for (const cv::Point &q : next) {
                    if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h)
                        continue;
                    int &pq = part.at<int>(q);
                    if (pq < 0 && labels.at<int>(q) == value) {
                        pq = id;
                        stack.push_back(q);
                    }
                }
            }
            size.push_back(count);
            parent.push_back(count < minSize && before >= 0 ? before : id);
        }
    }
    // Parents always come earlier: resolving in order settles every chain.
    std::vector<int> number(size.size(), -1);
    int count = 0;
    for (size_t i = 0; i < parent.size(); ++i) {
        const int root = parent[i] == int(i) ? int(i) : parent[size_t(parent[i])];
        parent[i] = root;
        if (root == int(i))
            number[i] = count++;
    }
    out.create(labels.size(), CV_32S);
    for (int y = 0; y < h; ++y) {
        const int *p = part.ptr<int>(y);
        int *o = out.ptr<int>(y);
        for (int x = 0; x < w; ++x)
            o[x] = number[size_t(parent[size_t(p[x])])];
    }
    return count;
}

} // namespace

cv::Mat modelMask(const cv::Mat &pixels, const std::string &model, double sensitivity,
                  const ModelHints &hints, const std::atomic_bool *cancel)
{
    if (pixels.empty() || cancelled(cancel))
        return {};
    if (model == "All")
        return cv::Mat(pixels.size(), CV_8U, cv::Scalar(255));
    if (model == "none")
        return cv::Mat::zeros(pixels.size(), CV_8U);
    static const char *const kImageModels[] = {"Subject", "Background", "Portrait", "Landscape", "Sky", "Text Recovery"};
    if (std::find(std::begin(kImageModels), std::end(kImageModels), model) == std::end(kImageModels))
        return {};

    // Pictures a few pixels across are measured enlarged, so that borders,
    // bands and filters all have room.
    constexpr int kMinSide = 32;
    if (std::min(pixels.cols, pixels.rows) < kMinSide) {
        const int f = (kMinSide + std::min(pixels.cols, pixels.rows) - 1) / std::min(pixels.cols, pixels.rows);
        cv::Mat large;
        cv::resize(pixels, large, cv::Size(pixels.cols * f, pixels.rows * f), 0, 0, cv::INTER_NEAREST);
        ModelHints scaled = hints;
        for (cv::Rect2d &face : scaled.faces)
            face = cv::Rect2d(face.x * f, face.y * f, face.width * f, face.height * f);
        for (cv::Rect &text : scaled.textRegions)
            text = cv::Rect(text.x * f, text.y * f, text.width * f, text.height * f);
        cv::Mat mask = modelMask(large, model, sensitivity, scaled, cancel);
        if (!mask.empty())
            cv::resize(mask, mask, pixels.size(), 0, 0, cv::INTER_NEAREST);
        return mask;
    }
    const WorkImages w = workImages(pixels);
    if (!w.valid() || cancelled(cancel))
        return {};
    cv::Mat mask;
    if (model == "Subject" || model == "Background") {
        mask = subjectMask(pixels, w, sensitivity, hints, cancel);
        if (model == "Background")
            mask = complement(mask);
    } else if (model == "Portrait" || model == "Landscape") {
        const cv::Mat cut = portraitCut(w, pixels.size(), hints, cancel);
        if (cancelled(cancel))
            return {};
        mask = cut.empty() ? subjectMask(pixels, w, sensitivity, hints, cancel)
                           : refineToInput(cut, w.refine, pixels.size(), sensitivity, cancel);
        if (model == "Landscape")
            mask = complement(mask);
    } else if (model == "Sky") {
        const cv::Mat cut = skyCut(w.refine, sensitivity, cancel);
        if (!cut.empty() && !cancelled(cancel))
            mask = refineToInput(cut, w.refine, pixels.size(), 0.5, cancel);
    } else {
        mask = textMask(pixels, w, hints);
    }
    if (cancelled(cancel))
        return {};
    return mask;
}

CutInput subjectCutInput(const cv::Mat &pixels, double sensitivity, const ModelHints &hints)
{
    CutInput input;
    if (pixels.empty() || std::min(pixels.cols, pixels.rows) < 32)
        return input;
    const WorkImages w = workImages(pixels);
    if (!w.valid())
        return input;
    input.trimap = subjectTrimap(w, sensitivity, hints, nullptr);
    if (cv::countNonZero(input.trimap) == 0)
        input.trimap.release();
    else
        input.image = w.cut;
    return input;
}

Superpixels superpixels(const cv::Mat &pixels, double grain)
{
    Superpixels out;
    const double s = std::min(1.0, double(kSuperpixelLongSide) / std::max(pixels.cols, pixels.rows));
    const cv::Mat rgb = rgb8(pixels, scaledSize(pixels.size(), s));
    if (rgb.empty())
        return out;
    cv::Mat lab;
    cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);
    cv::GaussianBlur(lab, lab, cv::Size(3, 3), 0);
    // The grain is the share of a sixteenth of the long side a region spans.
    const int shortSide = std::min(lab.cols, lab.rows);
    const int region = std::min(shortSide / 2, std::max(4, int(std::lround(std::clamp(grain, 0.01, 1.0) * std::max(lab.cols, lab.rows) / 16.0))));
    cv::Mat labels;
    // A picture too small for a grid of regions is one region.
    if (region >= 4)
        labels = slicoLabels(lab, region, 10);
    else
        labels = cv::Mat::zeros(lab.size(), CV_32S);
    out.count = connectedRelabel(labels, out.labels, std::max(1, region * region / 4));
    out.scale = double(out.labels.cols) / pixels.cols;
    return out;
}

ObjectEncoder prepareObjectEncoder(const cv::Mat &pixels)
{
    ObjectEncoder encoder;
    if (pixels.empty())
        return encoder;
    const double s = fitScale(pixels.size(), kEncoderPixels);
    encoder.image = rgb8(pixels, scaledSize(pixels.size(), s));
    if (encoder.image.empty())
        return encoder;
    encoder.scale = double(encoder.image.cols) / pixels.cols;
    const int minSize = std::max(16, int(encoder.image.total() / 2000));
    encoder.regions = graphSegments(encoder.image, 0.8, 400.f, minSize);
    return encoder;
}

cv::Mat objectMask(const ObjectEncoder &encoder, const cv::Mat &seed, cv::Size inputSize)
{
    if (inputSize.empty())
        return {};
    cv::Mat none = cv::Mat::zeros(inputSize, CV_8U);
    if (encoder.image.empty() || seed.empty() || seed.type() != CV_8U)
        return none;
    const cv::Size size = encoder.image.size();
    cv::Mat stroke;
    cv::resize(seed, stroke, size, 0, 0, cv::INTER_AREA);
    stroke = stroke > 0;
    if (cv::countNonZero(stroke) == 0)
        return none;

    // The parts of the picture the stroke touches are likely the object.
    cv::Mat likely = stroke.clone();
    if (!encoder.regions.empty()) {
        std::vector<uchar> touched;
        for (int y = 0; y < size.height; ++y) {
            const uchar *m = stroke.ptr<uchar>(y);
            const int *r = encoder.regions.ptr<int>(y);
            for (int x = 0; x < size.width; ++x)
                if (m[x]) {
                    if (size_t(r[x]) >= touched.size())
                        touched.resize(size_t(r[x]) + 1, 0);
                    touched[size_t(r[x])] = 255;
                }
        }
        for (int y = 0; y < size.height; ++y) {
            const int *r = encoder.regions.ptr<int>(y);
            uchar *l = likely.ptr<uchar>(y);
            for (int x = 0; x < size.width; ++x)
                if (size_t(r[x]) < touched.size() && touched[size_t(r[x])])
                    l[x] = 255;
        }
    }
    // The colour cut on the neighbourhood of those parts, as far as they stay near
    // the stroke (twice its size or a quarter of the picture around it), with
    // a margin of half their size as the background it learns from.
    const cv::Rect whole(cv::Point(0, 0), size);
    const cv::Rect strokeBox = cv::boundingRect(stroke);
    const int sx = std::max(2 * strokeBox.width, size.width / 4), sy = std::max(2 * strokeBox.height, size.height / 4);
    const cv::Rect near(strokeBox.x - sx, strokeBox.y - sy, strokeBox.width + 2 * sx, strokeBox.height + 2 * sy);
    const cv::Rect box = cv::boundingRect(likely) & near;
    const int mx = std::max(8, box.width / 2), my = std::max(8, box.height / 2);
    const cv::Rect roi = cv::Rect(box.x - mx, box.y - my, box.width + 2 * mx, box.height + 2 * my) & whole;
    cv::Mat gc(roi.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    gc.setTo(cv::GC_PR_FGD, likely(roi));
    gc.setTo(cv::GC_FGD, stroke(roi));
    cv::Mat object;
    if (cv::countNonZero(gc == cv::GC_PR_BGD) > 0) {
        runColourCut(encoder.image(roi), gc, 3, nullptr);
        object = foregroundOf(gc);
    } else {
        object = likely(roi).clone();
    }
    cv::Mat full = cv::Mat::zeros(size, CV_8U);
    object.copyTo(full(roi));
    // Only what hangs together with the stroke.
    cv::Mat labels;
    const int n = cv::connectedComponents(full, labels, 8, CV_32S);
    std::vector<uchar> keep(size_t(std::max(n, 1)), 0);
    for (int y = 0; y < size.height; ++y) {
        const uchar *m = stroke.ptr<uchar>(y);
        const int *l = labels.ptr<int>(y);
        for (int x = 0; x < size.width; ++x)
            if (m[x] && l[x] > 0)
                keep[size_t(l[x])] = 255;
    }
    for (int y = 0; y < size.height; ++y) {
        const int *l = labels.ptr<int>(y);
        uchar *m = full.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x)
            m[x] = keep[size_t(l[x])];
    }
    cv::Mat soft;
    full.convertTo(soft, CV_32F, 1.0 / 255.0);
    soft = guidedNearEdges(encoder.image, soft, 2, 0.04 * 255 * 0.04 * 255);
    cv::Mat out;
    soft.convertTo(out, CV_8U, 255.0 * 3, 255.0 * (0.5 - 1.5));
    if (out.size() != inputSize)
        cv::resize(out, out, inputSize, 0, 0, cv::INTER_LINEAR);
    return out;
}

cv::Mat objectAtPoint(const ObjectEncoder &encoder, cv::Point2d inputPoint)
{
    if (encoder.regions.empty())
        return {};
    const cv::Point p(int(std::floor(inputPoint.x * encoder.scale)), int(std::floor(inputPoint.y * encoder.scale)));
    if (p.x < 0 || p.y < 0 || p.x >= encoder.regions.cols || p.y >= encoder.regions.rows)
        return {};
    return encoder.regions == encoder.regions.at<int>(p);
}

cv::Mat featherMask(const cv::Mat &mask, double radiusPx)
{
    const int radius = std::isfinite(radiusPx) ? int(std::floor(std::max(0.0, radiusPx))) : 0;
    if (mask.empty() || radius <= 0)
        return mask.clone();
    // Two box filters whose reaches add up to the radius: a smooth ramp that
    // leaves everything farther than the radius from the edge as it was.
    const int first = radius / 2, second = radius - first;
    cv::Mat out = mask.clone();
    for (const int reach : {first, second})
        if (reach > 0)
            cv::blur(out, out, cv::Size(2 * reach + 1, 2 * reach + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    return out;
}

} // namespace masks
