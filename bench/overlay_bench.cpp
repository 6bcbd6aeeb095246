// Benchmark of the selection overlay (TSelectionPreview) in a 1920x1080
// window over a 24 MP image: the GUI-thread time of handing it a new mask,
// and of one repaint while a stroke grows and while the view pans, with ten
// finished 200-point strokes on the image. Not a test: it prints figures and
// marks each target "ok" or "MISS".
//
//   overlay_bench [N]     N runs of each case (default 5; the stroke case
//                         repaints once per point of a 200-point stroke)
//
// Targets: a new mask <= 5 ms on the GUI thread (median); a repaint <= 16 ms
// (95th percentile). Run it under a display or with QT_QPA_PLATFORM=offscreen.

#include "ImageData.h"
#include "TSelectionPreview.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const QSize View(1920, 1080);
const QSize Image(6000, 4000);

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::max<size_t>(1, size_t(std::ceil(p * double(v.size())))) - 1;
    return v[i];
}

void report(const std::string &name, const std::vector<double> &ms, double target, bool p95)
{
    const double median = percentile(ms, 0.5), high = percentile(ms, 0.95);
    const double measured = p95 ? high : median;
    std::printf("%-28s median_ms=%.2f p95_ms=%.2f max_ms=%.2f runs=%zu target_%s_ms=%.0f %s\n", name.c_str(), median,
                high, percentile(ms, 1.0), ms.size(), p95 ? "p95" : "median", target,
                measured <= target ? "ok" : "MISS");
    std::fflush(stdout);
}

// Lets queued work (a tint finished on a worker) arrive.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

cv::Mat maskPattern(int seed)
{
    cv::Mat mask(Image.height(), Image.width(), CV_8U, cv::Scalar(0));
    cv::ellipse(mask, cv::Point(3000 + seed * 40, 2000), cv::Size(1800, 1200), 15.0 * seed, 0, 360, cv::Scalar(255),
                cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), 12);
    return mask;
}

QVariantList strokePoints(int index, int count)
{
    QVariantList points;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / std::max(1, count - 1);
        points.append(QVariant(QVariantList {300.0 + 5400.0 * t, 300.0 + index * 340.0 + 200.0 * std::sin(t * 9.0)}));
    }
    return points;
}

QVariantMap stroke(int index, int count)
{
    return {{"id", QString::number(index)},
            {"mode", index % 4 == 3 ? "basic-sub" : "basic-add"},
            {"brushSize", 40.0},
            {"points", strokePoints(index, count)}};
}

double paintOnce(TSelectionPreview &overlay, QImage &target)
{
    // What the scene graph asks of a painted item on the GUI thread: clear
    // its image, paint into it.
    QElapsedTimer t;
    t.start();
    target.fill(Qt::transparent);
    QPainter p(&target);
    overlay.paint(&p);
    p.end();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QQuickWindow window;
    window.resize(View);
    TSelectionPreview overlay(window.contentItem());
    overlay.setSize(QSizeF(View));
    overlay.setImageSize(Image);
    overlay.setMaskColor(Qt::red);
    overlay.setBrushSize(40);
    QImage target(View, QImage::Format_ARGB32_Premultiplied);

    std::printf("overlay: %dx%d view, %dx%d mask, 10 strokes of 200 points\n", View.width(), View.height(),
                Image.width(), Image.height());

    std::vector<QVariant> masks;
    for (int i = 0; i < runs; ++i)
        masks.push_back(ImageData(maskPattern(i)).toVariant());
    std::vector<double> newMask, ready;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        overlay.setMaskTextures({{"mask", masks[size_t(i)]}, {"maskid", QString::number(i)}});
        newMask.push_back(t.nsecsElapsed() / 1e6);
        while (overlay.isComposing() && t.elapsed() < 30000)
            settle(1);
        ready.push_back(t.nsecsElapsed() / 1e6);
    }
    report("new mask (GUI thread)", newMask, 5, false);
    // Not a GUI-thread figure: the worker's tint, until the texture is handed over.
    report("new mask, tint ready", ready, 1000, false);

    QVariantList strokes;
    for (int i = 0; i < 10; ++i)
        strokes.append(stroke(i, 200));
    overlay.setStrokes(strokes);
    while (overlay.isComposing())
        settle(1);
    paintOnce(overlay, target);

    std::vector<double> growing;
    for (int r = 0; r < runs; ++r) {
        const QVariantMap whole = stroke(r, 200);
        const QVariantList points = whole.value("points").toList();
        for (int n = 1; n <= points.size(); ++n) {
            QVariantMap s = whole;
            s.insert("id", QStringLiteral("current"));
            s.insert("points", points.mid(0, n));
            overlay.setCurrentStroke(s);
            growing.push_back(paintOnce(overlay, target));
        }
        overlay.setCurrentStroke({});
    }
    report("repaint, stroke growing", growing, 16, true);

    std::vector<double> panning;
    for (int r = 0; r < runs * 40; ++r) {
        const double x = 0.25 + 0.2 * std::sin(r * 0.1);
        overlay.setRoi(QRectF(x, 0.3, 0.4, 0.4));
        panning.push_back(paintOnce(overlay, target));
    }
    report("repaint, panning", panning, 16, true);
    return 0;
}
