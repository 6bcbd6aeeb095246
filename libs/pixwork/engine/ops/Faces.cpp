// Face recovery: the chosen faces, their areas and the smoothing inside them.

#include "engine/Kernels.h"

#include "CategoryFacts.h"

#include <QStringList>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>

namespace pixwork {

using namespace kernels;

namespace {

cv::Mat to8u(const cv::Mat &rgb)
{
    cv::Mat out;
    rgb.convertTo(out, CV_8UC3, 255.0);
    return out;
}

ModelParams faceParams(const QVariantMap &params)
{
    return filterParams(pixfacts::Category::FaceRecovery, QStringLiteral("Face Recovery"), params);
}

cv::Rect areaAround(const QStringList &parts, const cv::Rect &face)
{
    const int up = parts.contains(QLatin1String("hair")) ? int(face.height * 0.4) : int(face.height * 0.1);
    const int down = parts.contains(QLatin1String("necks")) ? int(face.height * 0.5) : int(face.height * 0.1);
    const int side = int(face.width * 0.15);
    return cv::Rect(face.x - side, face.y - up, face.width + 2 * side, face.height + up + down);
}

} // namespace

QList<DetectedFace> chosenFaces(const QVariantMap &params, const QList<DetectedFace> &faces)
{
    const ModelParams p = faceParams(params);
    const QString option = p.text("faceOption");
    const QStringList selected = p.list("selectedFaces");
    QList<DetectedFace> chosen;
    for (const auto &f : faces)
        if (option == QLatin1String("all") || (option != QLatin1String("none") && selected.contains(f.id)))
            chosen.append(f);
    return chosen;
}

cv::Rect faceArea(const QVariantMap &params, const cv::Rect &face)
{
    return areaAround(faceParams(params).list("faceParts"), face);
}

void recoverFaces(const cv::Mat &src, cv::Mat &dst, const QVariantMap &params, const QList<DetectedFace> &faces,
                  cv::Point roiOffset, const ProcessContext &ctx)
{
    src.copyTo(dst);
    const ModelParams p = faceParams(params);
    const double s = p.number("param1");
    const int version = int(p.number("version"));
    const double creativity = p.number("creativity");
    const bool creative = version == 2 && creativity >= 1;
    const QStringList parts = p.list("faceParts");
    const QList<DetectedFace> chosen = chosenFaces(params, faces);

    const cv::Rect region(roiOffset, src.size());
    int done = 0;
    for (const auto &f : chosen) {
        ctx.checkCancel();
        const cv::Rect box = areaAround(parts, f.box);
        const cv::Rect hit = box & region;
        if (hit.area() <= 0)
            continue;
        const cv::Rect local(hit.tl() - roiOffset, hit.size());
        cv::Mat face8 = to8u(src(local));
        cv::Mat clean8;
        const float h = float(3 + 7 * s + (creative ? 4 : 0));
        cv::fastNlMeansDenoisingColored(face8, clean8, h, h, 5, 15);
        ctx.checkCancel();
        if (creative) {
            cv::detailEnhance(clean8, clean8, 10.0f, 0.15f);
            ctx.checkCancel();
        }
        cv::Mat clean;
        clean8.convertTo(clean, CV_32FC3, 1.0 / 255.0);
        unsharpLuma(clean, std::max(1.0, box.width / 200.0), 0.6 + (version == 2 ? 0.6 : 0.3) * s);
        clamp01(clean);

        // Feathered ellipse over the whole enlarged box, cut to the region.
        cv::Mat mask = cv::Mat::zeros(box.size(), CV_32F);
        cv::ellipse(mask, cv::Point(box.width / 2, box.height / 2), cv::Size(box.width / 2 * 0.9, box.height / 2 * 0.9),
                    0, 0, 360, cv::Scalar(1.0), cv::FILLED);
        gaussian(mask, mask, std::max(2.0, box.width / 12.0));
        mask = mask(cv::Rect(hit.tl() - box.tl(), hit.size())) * s;
        cv::Mat m3;
        cv::Mat mch[3] = {mask, mask, mask};
        cv::merge(mch, 3, m3);
        cv::Mat orig = src(local);
        cv::Mat blended = orig + m3.mul(clean - orig);
        blended.copyTo(dst(local));
        ctx.progress(double(++done) / chosen.size());
    }
    ctx.progress(1.0);
}

} // namespace pixwork
