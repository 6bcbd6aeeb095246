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
//
//   overlay_bench dust [STROKES [MOVES]]
//
// The same painting through the loaded main window, on a generated 24 MP
// photograph with the dust & scratch card open over a rendered filter:
// STROKES strokes (default 5) of MOVES pointer moves (default 150) over the
// preview. Each move is delivered on its own and given time to draw its
// frame; its GUI-thread time is everything the GUI thread handles from the
// move to the next one (the move itself, bindings, polish, the sync with the
// render thread, queued calls), printed whole, less the time it only waited
// for the render thread to take the sync (behind a software renderer's frame,
// or only woken late on a loaded machine), as the GUI thread's processor
// time, and the sync alone (wall and the render thread's processor time).
// Idle frames: frames drawn in 2 s while nothing happens. After each
// release, the time until the engine works on the stroke and until the
// stroke's repaired preview is shown (the card's display list emptied by the
// result of the stroke's edit); between strokes, the dust filter alone on the
// whole photograph through the pipeline, as repair_bench times it.
// Target: a pointer move <= 16 ms on the GUI thread, waits for the render
// thread left out (95th percentile). Needs a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/overlay_bench dust

#include "ImageData.h"
#include "TSelectionPreview.h"
#include "engine/Pipeline.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "ProcessUsage.h"
#include "WindowProcess.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

Q_IMPORT_QML_PLUGIN(pictoraPlugin)
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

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


// ---- The dust & scratch card in the main window ----------------------------

// Every event the GUI thread takes from its loop (or is sent from outside
// any handler), timed: whatever it sets off on the GUI thread runs inside it.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        m_busyNs += timer.nsecsElapsed();
        m_cpuNs += threadCpuNs() - cpu;
        --m_depth;
        return handled;
    }
    // Wall time inside the events, and the GUI thread's processor time in
    // them (without the time it waited or was preempted).
    qint64 busyNs() const { return m_busyNs; }
    qint64 cpuNs() const { return m_cpuNs; }

    // Processor time of the calling thread.
    static qint64 threadCpuNs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

private:
    int m_depth = 0;
    qint64 m_busyNs = 0;
    qint64 m_cpuNs = 0;
};

double loadAverage()
{
    double one = -1;
    std::ifstream("/proc/loadavg") >> one;
    return one;
}

// A photo-like 6000 x 4000 picture: a lit gradient, shapes, grain and a few
// hundred dark specks.
cv::Mat dustyPhoto()
{
    cv::Mat img(4000, 6000, CV_8UC3);
    for (int y = 0; y < img.rows; ++y)
        img.row(y).setTo(cv::Scalar(90 + y / 40, 120 + y / 60, 170 - y / 50));
    cv::RNG rng(7);
    for (int i = 0; i < 120; ++i)
        cv::circle(img, {rng.uniform(0, img.cols), rng.uniform(0, img.rows)}, rng.uniform(30, 500),
                   cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), cv::FILLED, cv::LINE_AA);
    cv::Mat noise(img.size(), CV_8UC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 4);
    cv::add(img, noise, img);
    for (int i = 0; i < 400; ++i)
        cv::circle(img, {rng.uniform(0, img.cols), rng.uniform(0, img.rows)}, rng.uniform(1, 4), cv::Scalar::all(15),
                   cv::FILLED, cv::LINE_AA);
    return img;
}

void reportMs(const char *name, const std::vector<double> &ms, const char *extra = "")
{
    std::printf("%-26s p50_ms=%.2f p95_ms=%.2f max_ms=%.2f n=%zu %s\n", name, percentile(ms, 0.5),
                percentile(ms, 0.95), percentile(ms, 1.0), ms.size(), extra);
    std::fflush(stdout);
}

int dustCard(int argc, char **argv)
{
    const int strokes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int moves = argc > 3 ? std::max(10, std::atoi(argv[3])) : 150;
    QTemporaryDir dir;
    isolateBenchProcess(dir);
    TimedApplication app(argc, argv);
    prepareWindowApplication();

    const cv::Mat bgr = dustyPhoto();
    const QString photo = benchFolder(dir, QStringLiteral("photos")) + QStringLiteral("/dusty.jpg");
    cv::imwrite(photo.toStdString(), bgr, {cv::IMWRITE_JPEG_QUALITY, 92});

    freshWindowStore();
    {
        // The first start's prompts, which would take the pointer, were seen.
        QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
        settings.setValue(QStringLiteral("quentaDialogShown"), true);
        settings.setValue(QStringLiteral("autopilotTogglePromptShown"), true);
    }
    TIntegrations integrations(QStringList {QStringLiteral("overlay_bench")});
    auto objects = publishWindowObjects(dir, integrations);
    QQmlApplicationEngine &qml = objects->engine();
    qml.load(QUrl(QStringLiteral("qrc:/pictora/main.qml")));
    auto *window = qml.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(qml.rootObjects().constFirst());
    if (!window)
        return 1;
    const auto evaluate = [window](const QString &expression) { return evaluateIn(window, expression); };
    const auto waitUntil = [](const std::function<bool()> &done, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (timer.elapsed() > ms)
                return false;
        }
        return true;
    };
    std::atomic<int> swapped {0};
    std::atomic<bool> renderThread {false};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        renderThread = QThread::currentThread() != app.thread();
        ++swapped;
    }, Qt::DirectConnection);
    // With a render thread, the GUI thread polishes, emits afterAnimating and
    // then waits until the render thread takes the sync: while that one still
    // draws and swaps the frame before, the GUI thread only waits. The wait
    // (afterAnimating to beforeSynchronizing) is told apart from the work.
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> animated {-1};
    std::atomic<qint64> waitedNs {0};
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] { animated = clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    std::atomic<qint64> syncFrom {-1};
    std::atomic<qint64> syncNs {0};
    std::atomic<qint64> syncCpuFrom {0};
    std::atomic<qint64> syncCpuNs {0};
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 from = animated.exchange(-1);
        if (from >= 0 && QThread::currentThread() != app.thread())
            waitedNs += now - from;
        syncFrom = now;
        syncCpuFrom = TimedApplication::threadCpuNs();
    }, Qt::DirectConnection);
    // The sync itself: the items hand their content to the render thread
    // (a painted item paints here) while the GUI thread is blocked.
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&] {
        const qint64 from = syncFrom.exchange(-1);
        if (from >= 0) {
            syncNs += clock.nsecsElapsed() - from;
            syncCpuNs += TimedApplication::threadCpuNs() - syncCpuFrom;
        }
    }, Qt::DirectConnection);

    const QString follows = QStringLiteral(
        "controlState.currentControls.changesCount === imageProcessor.procResult.changesCount"
        " && previewPanel.procResult.changesCount === imageProcessor.procResult.changesCount"
        " && !!previewPanel.procResult.image && !imageProcessor.processing");
    waitUntil([&] { return evaluate(QStringLiteral("appWindow.visible && appWindow.rightPanel !== null")).toBool(); }, 60000);
    evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(photo));
    if (!waitUntil([&] { return evaluate(QStringLiteral("previewPanel.maskController.imageSize.width === 6000")).toBool(); },
                   120000)) {
        std::fprintf(stderr, "the photograph was not shown\n");
        return 1;
    }
    // Vureruviz's proposal, when the analysis ends, is replaced by one
    // rendered dust & scratch filter (as after its render dialog).
    waitUntil([&] { return evaluate(QStringLiteral("controlState.currentControls.autoPilot === 3")).toBool(); }, 120000);
    evaluate(QStringLiteral(
        "(function() { const controls = Object.assign({}, controlState.getControls(0), { 'autoPilot': 0 });"
        "  for (const name of controlState.filterOrder) delete controls[name];"
        "  controls['Dust Removal'] = { 'category': 'Dust Removal', 'enabled': true, 'model': 'dswn',"
        "                               'params': { 'hasRendered': true }, 'subjectSettings': { 'strokes': [] } };"
        "  controlState.setControls(0, controls, true);"
        "  controlState.setFilterOrder(['Dust Removal'], controlState.loadedImages[0]);"
        "  controlState.setActiveCategory('Dust Removal') })()"));
    evaluate(QStringLiteral("rightPanel.switchEditMode(8)"));
    // The card's subtitle bar slides in, and the preview with it.
    waitUntil([&] { return evaluate(QStringLiteral("subtitleBar.y === 0")).toBool(); }, 10000);
    if (!evaluate(QStringLiteral("rightPanel.editMode === 8 && rightPanel.dustRemovalControls.visible")).toBool()
        || !waitUntil([&] { return evaluate(follows).toBool(); }, 120000)) {
        std::fprintf(stderr, "the dust card did not open over a rendered preview\n");
        return 1;
    }
    const QRectF area = evaluate(QStringLiteral(
        "(function() { const f = previewPanel.originalImageFlickable; const p = f.mapToItem(null, 0, 0);"
        "  return Qt.rect(p.x, p.y, f.width, f.height) })()")).toRectF();
    const QString shown = evaluate(QStringLiteral(
        "previewPanel.viewMode + ' ' + previewPanel.previewState.scale.toFixed(3) + ' '"
        " + previewPanel.previewControls.zoomControl.currentZoom.toFixed(3)")).toString();
    std::printf("dust card: 6000x4000 photo, window %dx%d, preview layer %.0fx%.0f (view mode, scale, zoom: %s),"
                " brush %.0f, %d strokes of %d moves\n",
                window->width(), window->height(), area.width(), area.height(), qPrintable(shown),
                evaluate(QStringLiteral("previewPanel.maskController.basicBrushSize")).toDouble(), strokes, moves);
    std::fflush(stdout);

    const auto send = [&](QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, window->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    // A pass of pipeline work of its own: the dust filter on the whole photo.
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    pixwork::PipelineRequest whole;
    whole.image = ImageData(rgb);
    whole.imageUid = QStringLiteral("bench");
    whole.params = {{"Dust Removal", QVariantMap {{"category", "Dust Removal"}, {"model", "dswn"}, {"enabled", true},
                                                  {"params", QVariantMap()}}}};
    whole.filterOrder = {"Dust Removal"};
    whole.roi = QRect(0, 0, rgb.cols, rgb.rows);
    whole.exporting = true;

    // Frames drawn while nothing happens: anything that keeps asking for
    // frames makes a move wait behind the frame in progress.
    waitUntil([&] { return evaluate(follows).toBool(); }, 120000);
    waitUntil([] { return false; }, 1000);
    const int idleFrom = swapped;
    waitUntil([] { return false; }, 2000);
    std::printf("idle with the card open, 2 s: frames=%d\n", swapped - idleFrom);
    std::fflush(stdout);

    std::vector<double> perMove, work, cpu, sync, syncCpu, delivery, release, requested, filterAlone;
    int strokeFrames = 0, lostFrames = 0;
    // Compositions of the mask overlays while the pointer moves: each one is
    // a whole-mask tint on a worker, which a move should never need.
    QList<TSelectionPreview *> overlays;
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (auto *overlay = qobject_cast<TSelectionPreview *>(item))
            overlays.append(overlay);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(window->contentItem());
    const auto composedKeys = [&] {
        QList<qint64> keys;
        for (TSelectionPreview *overlay : overlays)
            keys.append(overlay->composedMask().cacheKey() + (overlay->isComposing() ? 1 : 0));
        return keys;
    };
    int compositions = 0;
    for (int s = 0; s < strokes; ++s) {
        waitUntil([&] { return evaluate(follows).toBool(); }, 120000);
        waitUntil([] { return false; }, 200);   // let late frames and timers pass
        const double y = area.y() + area.height() * (0.35 + 0.3 * s / std::max(1, strokes - 1));
        const auto at = [&](int i) {
            const double t = double(i) / (moves - 1);
            return QPointF(area.x() + area.width() * (0.3 + 0.4 * t), y + area.height() * 0.04 * std::sin(t * 6.0));
        };
        send(QEvent::MouseMove, at(0), Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, at(0), Qt::LeftButton, Qt::LeftButton);
        waitUntil([] { return false; }, 50);
        const int framesBefore = swapped;
        for (int i = 1; i < moves; ++i) {
            const qint64 busy = app.busyNs();
            const qint64 busyCpu = app.cpuNs();
            const qint64 waited = waitedNs;
            const qint64 synced = syncNs;
            const qint64 syncedCpu = syncCpuNs;
            const int frames = swapped;
            const QList<qint64> keys = composedKeys();
            send(QEvent::MouseMove, at(i), Qt::NoButton, Qt::LeftButton);
            delivery.push_back(double(app.busyNs() - busy) / 1e6);
            if (!waitUntil([&] { return swapped > frames; }, 3000))
                ++lostFrames;
            QCoreApplication::processEvents();
            perMove.push_back(double(app.busyNs() - busy) / 1e6);
            work.push_back(double(app.busyNs() - busy - (waitedNs - waited)) / 1e6);
            cpu.push_back(double(app.cpuNs() - busyCpu) / 1e6);
            const QList<qint64> after = composedKeys();
            for (qsizetype k = 0; k < keys.size(); ++k)
                compositions += keys.at(k) != after.at(k);
            sync.push_back(double(syncNs - synced) / 1e6);
            syncCpu.push_back(double(syncCpuNs - syncedCpu) / 1e6);
        }
        strokeFrames += swapped - framesBefore;
        const int before = evaluate(QStringLiteral("controlState.currentControls.changesCount")).toInt();
        QElapsedTimer timer;
        timer.start();
        send(QEvent::MouseButtonRelease, at(moves - 1), Qt::LeftButton, Qt::NoButton);
        // The engine starts on the stored stroke a moment after the release.
        double started = -1;
        const bool repaired = waitUntil([&] {
            if (started < 0 && evaluate(QStringLiteral("imageProcessor.processing"
                                                       " && controlState.currentControls.changesCount > %1")
                                            .arg(before)).toBool())
                started = double(timer.nsecsElapsed()) / 1e6;
            return evaluate(QStringLiteral("controlState.currentDustStrokes.length === 0"
                                           " && controlState.currentControls.changesCount > %1 && %2")
                                .arg(before).arg(follows)).toBool();
        }, 120000);
        if (!repaired) {
            std::fprintf(stderr, "stroke %d: no repaired preview (%s)\n", s + 1,
                         qPrintable(evaluate(QStringLiteral(
                             "JSON.stringify([controlState.currentDustStrokes.length, %1, controlState.currentControls.changesCount,"
                             " imageProcessor.procResult.changesCount, previewPanel.procResult.changesCount,"
                             " imageProcessor.processing, controlState.currentControls['Dust Removal'].subjectSettings])")
                                                .arg(before)).toString()));
            return 1;
        }
        release.push_back(double(timer.nsecsElapsed()) / 1e6);
        requested.push_back(started);
        // The peer, alternated with the strokes.
        QElapsedTimer alone;
        alone.start();
        pixwork::Pipeline pipeline;
        pipeline.run(whole, pixwork::ProcessContext(), [](const QString &, const QString &) {});
        filterAlone.push_back(double(alone.nsecsElapsed()) / 1e6);
    }
    const int stored = evaluate(QStringLiteral("controlState.currentControls['Dust Removal'].subjectSettings.strokes.length")).toInt();
    char extra[240];
    std::snprintf(extra, sizeof extra,
                  "load=%.2f render_loop=%s frames_per_move=%.2f moves_without_frame=%d overlay_compositions=%d (%lld overlays)",
                  loadAverage(), renderThread ? "threaded" : "gui-thread",
                  double(strokeFrames) / double(perMove.size()), lostFrames, compositions, (long long)overlays.size());
    reportMs("pointer move, GUI thread", perMove, extra);
    std::snprintf(extra, sizeof extra, "target_p95_ms=16 %s", percentile(work, 0.95) <= 16 ? "ok" : "MISS");
    reportMs("  less render-thread waits", work, extra);
    reportMs("  the move event alone", delivery);
    reportMs("  GUI-thread processor time", cpu);
    reportMs("  scene graph sync", sync);
    reportMs("  sync, processor time", syncCpu);
    std::snprintf(extra, sizeof extra, "strokes_stored=%d", stored);
    reportMs("release to repaired view", release, extra);
    reportMs("  release to processing", requested);
    reportMs("dust filter, whole 24 MP", filterAlone);
    objects.reset();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "dust")
        return dustCard(argc, argv);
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
