// Hole filling: every connected hole of a pass is filled on a crop around it.
// Wide holes are filled on a reduced level where they are a few pixels
// across, brought back to full size, and their rim filled again at full size
// from the real surroundings; small holes of a healing pass take the
// best-matching patch nearby, blended in by a Poisson clone.

#include "Repair.h"

#include "PixelThreads.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <opencv2/xphoto.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pixwork {

namespace {

double unitOf(int depth)
{
    return depth == CV_8U ? 255.0 : depth == CV_16U ? 65535.0 : 1.0;
}

// Width of the rim filled again at full size after a reduced-level fill.
int rimOf(RepairQuality q)
{
    return q == RepairQuality::Speed ? 2 : q == RepairQuality::Balanced ? 4 : 8;
}

// Largest crop (pixels) that the Quality setting fills with the frequency
// selective reconstruction: it is slow on anything larger.
constexpr int kSelectiveArea = 96 * 96;

// A healing pass takes a patch for holes of at most this size (pixels across).
constexpr int kPatchSide = 40;

cv::Mat to8uRgb(const cv::Mat &f)
{
    cv::Mat rgb, out;
    if (f.channels() == 1)
        cv::cvtColor(f, rgb, cv::COLOR_GRAY2RGB);
    else if (f.channels() == 4)
        cv::cvtColor(f, rgb, cv::COLOR_RGBA2RGB);
    else
        rgb = f;
    rgb.convertTo(out, CV_8UC3, 255.0);
    return out;
}

// Puts the 8-bit colour result into the hole pixels of the float crop.
void takeFrom8u(cv::Mat &f, const cv::Mat &rgb8, const cv::Mat &where)
{
    cv::Mat rgb, back;
    rgb8.convertTo(rgb, CV_32FC3, 1.0 / 255.0);
    if (f.channels() == 1) {
        cv::cvtColor(rgb, back, cv::COLOR_RGB2GRAY);
    } else if (f.channels() == 4) {
        std::vector<cv::Mat> planes;
        cv::split(rgb, planes);
        cv::Mat alpha;
        cv::extractChannel(f, alpha, 3);
        planes.push_back(alpha);
        cv::merge(planes, back);
    } else {
        back = rgb;
    }
    back.copyTo(f, where);
}

// Telea's fill of one float plane (0..1), through 16 bits: the float
// variant of the library's fill returns garbage.
void telea(const cv::Mat &plane, const cv::Mat &hole, cv::Mat &out)
{
    cv::Mat wide, filled;
    plane.convertTo(wide, CV_16U, 65535.0);
    cv::inpaint(wide, hole, filled, 3, cv::INPAINT_TELEA);
    filled.convertTo(out, CV_32F, 1.0 / 65535.0);
}

void fillPlanes(cv::Mat &f, const cv::Mat &hole, RepairQuality quality)
{
    cv::Mat dist;
    cv::distanceTransform(hole, dist, cv::DIST_L2, 3);
    double widest = 0;
    cv::minMaxLoc(dist, nullptr, &widest);
    int level = 1;
    while (widest / level > 3.0 && std::min(f.cols, f.rows) / (2 * level) >= 16)
        level *= 2;

    if (quality == RepairQuality::Quality && level == 1 && f.cols * f.rows <= kSelectiveArea
        && f.channels() != 4) {
        cv::Mat src = to8uRgb(f), known, out;
        cv::bitwise_not(hole, known);
        cv::xphoto::inpaint(src, known, out, cv::xphoto::INPAINT_FSR_FAST);
        takeFrom8u(f, out, hole);
        return;
    }

    std::vector<cv::Mat> planes;
    cv::split(f, planes);
    cv::Mat band;
    if (level > 1)
        band = (dist <= rimOf(quality)) & hole;
    const cv::Size small((f.cols + level - 1) / level, (f.rows + level - 1) / level);
    cv::Mat smallHole;
    if (level > 1) {
        cv::resize(hole, smallHole, small, 0, 0, cv::INTER_AREA);
        smallHole = smallHole > 0;
    }
    for (cv::Mat &plane : planes) {
        cv::Mat out;
        if (level > 1) {
            cv::Mat reduced, filled, up;
            cv::resize(plane, reduced, small, 0, 0, cv::INTER_AREA);
            telea(reduced, smallHole, filled);
            cv::resize(filled, up, plane.size(), 0, 0, cv::INTER_LINEAR);
            up.copyTo(plane, hole);
            telea(plane, band, out);
        } else {
            telea(plane, hole, out);
        }
        plane = out;
    }
    cv::merge(planes, f);
}

// Heals one small hole (`own`, within the crop) from the best-matching patch
// of the crop; false when no patch free of holes was found.
bool healPatch(cv::Mat &f, const cv::Mat &hole, const cv::Rect &own, cv::RNG &rng)
{
    const cv::Rect whole(0, 0, f.cols, f.rows);
    const cv::Rect box = cv::Rect(own.x - 3, own.y - 3, own.width + 6, own.height + 6) & whole;
    if (box.x == 0 || box.y == 0 || box.br().x >= f.cols || box.br().y >= f.rows)
        return false;
    cv::Mat known;
    cv::bitwise_not(hole(box), known);
    cv::Mat knownF;
    known.convertTo(knownF, CV_32F, 1.0 / 255.0);
    const int reach = 3 * std::max(box.width, box.height);
    double best = -1;
    cv::Rect bestAt;
    for (int i = 0; i < 300; ++i) {
        const int dx = rng.uniform(-reach, reach + 1), dy = rng.uniform(-reach, reach + 1);
        const cv::Rect at(box.x + dx, box.y + dy, box.width, box.height);
        if ((at & whole) != at || (at & box).area() > 0 || cv::countNonZero(hole(at)) > 0)
            continue;
        cv::Mat diff;
        cv::absdiff(f(box), f(at), diff);
        diff = diff.mul(diff);
        cv::Mat perPixel;
        cv::transform(diff, perPixel, cv::Mat::ones(1, diff.channels(), CV_32F));
        const double d = perPixel.dot(knownF);
        if (best < 0 || d < best) {
            best = d;
            bestAt = at;
        }
    }
    if (best < 0)
        return false;
    const cv::Mat dst8 = to8uRgb(f);
    const cv::Mat src8 = to8uRgb(f(bestAt));
    cv::Mat m;
    cv::dilate(hole(box), m, cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3}));
    m.row(0).setTo(0);
    m.row(m.rows - 1).setTo(0);
    m.col(0).setTo(0);
    m.col(m.cols - 1).setTo(0);
    const cv::Rect br = cv::boundingRect(m);
    if (br.area() <= 0)
        return false;
    const cv::Point centre(box.x + br.x + br.width / 2, box.y + br.y + br.height / 2);
    cv::Mat out;
    cv::seamlessClone(src8, dst8, m, centre, out, cv::NORMAL_CLONE);
    takeFrom8u(f, out, hole);
    return true;
}

struct HoleJob
{
    cv::Rect crop;   // in the image
    cv::Rect own;    // the hole's box within the crop
    int label = 0;
    cv::Mat pixels;  // the crop before filling
};

} // namespace

RepairQuality repairQuality(double steps)
{
    struct Choice { double value; RepairQuality quality; };
    static const Choice choices[] = {
        {9.7, RepairQuality::Speed},     {16.5, RepairQuality::Balanced}, {25, RepairQuality::Quality},
        {15.8, RepairQuality::Speed},    {31, RepairQuality::Balanced},   {50, RepairQuality::Quality},
    };
    for (const Choice &c : choices)
        if (std::abs(steps - c.value) < 1e-6)
            return c.quality;
    const double t = (steps - 8.0) / (25.0 - 8.0);
    return t < 0.3 ? RepairQuality::Speed : t < 0.75 ? RepairQuality::Balanced : RepairQuality::Quality;
}

void fillHoles(cv::Mat &image, const RepairPass &pass, const ProcessContext &ctx)
{
    ctx.checkCancel();
    if (image.empty() || pass.mask.empty() || cv::countNonZero(pass.mask) == 0)
        return;
    const cv::Mat holes = pass.mask != 0;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 8, CV_32S);
    const cv::Rect whole(0, 0, image.cols, image.rows);
    std::vector<HoleJob> jobs;
    for (int i = 1; i < n; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const int side = std::max(box.width, box.height);
        const bool patch = pass.heal && side <= kPatchSide;
        const int margin = patch ? 4 * (side + 6) : std::max(12, side / 2 + 8);
        const cv::Rect crop = cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin,
                                       box.height + 2 * margin) & whole;
        jobs.push_back({crop, cv::Rect(box.tl() - crop.tl(), box.size()), i, image(crop).clone()});
    }
    const double unit = unitOf(image.depth());
    const int total = int(jobs.size());
    ItemProgress done(ctx, total);
    PixelThreads::runParallel(total, [&](int j) {
        ctx.checkCancel();
        const HoleJob &job = jobs[size_t(j)];
        cv::Mat f;
        job.pixels.convertTo(f, CV_MAKETYPE(CV_32F, image.channels()), 1.0 / unit);
        const cv::Mat hole = holes(job.crop).clone();
        cv::RNG rng(pass.seed * 1000003ull + uint64_t(job.label));
        const bool patch = pass.heal && std::max(job.own.width, job.own.height) <= kPatchSide;
        if (!patch || !healPatch(f, hole, job.own, rng))
            fillPlanes(f, hole, pass.quality);
        cv::Mat back;
        f.convertTo(back, image.type(), unit);
        const cv::Mat own = labels(job.crop) == job.label;
        back.copyTo(image(job.crop), own);
        done.finished();
    });
    ctx.checkCancel();
}

} // namespace pixwork
