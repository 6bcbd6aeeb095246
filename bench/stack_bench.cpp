// Benchmark of the enhancement stack's rebuild (not a test): the loaded main
// window holds an image with a stack of 12 filters, every entry hosting one
// instance of each of the nine filter controls; a filter is added through
// the panel, which rebuilds every entry, and the time runs from the call to
// the first frame that shows the new stack. The filter is then removed
// again (another rebuild, not timed) before the next run. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/stack_bench [RUNS]
//
// Prints "stack_add_filter min_s=<s> median_s=<s> max_s=<s> entries=<n>
// controls=<n> load=<1 min load average>" (entries and controls as the list
// has made them: rows beyond its cache are not made), the part spent in the
// call, the time until the new entries are all made (the list's polish) and
// the GUI thread's processor time over the same span, the time until every
// entry's hidden controls (made between frames after the first) exist, and
// the longest gap between frames meanwhile; with STACK_BENCH_CONTROLS=1 also the time to create each control type
// 13 times on its own, under the panel, to see which one costs most, and with
// STACK_BENCH_PROBE=1 the cost of 117 reads (one per hosted control) of the
// controller's map properties; with STACK_BENCH_TYPES=1 the objects of the
// stack's entries, of each control in the first entry (STACK_BENCH_TYPES_DEEP=1
// adds each control's most frequent types) and the most frequent types; with
// STACK_BENCH_EACH=1 every run's times; with STACK_BENCH_ELEMENTS=1 the time and
// objects of one instance of each element the controls are made of. The target is 300 ms or less for the
// rebuild.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlDebuggingEnabler>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "AppIdentity.h"
#include "ObjectCounts.h"
#include "ContextObjects.h"
#include "ProcessUsage.h"
#include "SecretStore.h"
#include "TIntegrations.h"
#include "WindowProcess.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(pictoraPlugin)
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

namespace {

// A photo-like 3000 × 2000 JPEG: gradients, shapes and grain.
QString writePhoto(const QString &path)
{
    cv::Mat image(2000, 3000, CV_8UC3);
    for (int y = 0; y < image.rows; ++y) {
        auto *row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x)
            row[x] = cv::Vec3b(uchar(40 + x * 150 / image.cols), uchar(60 + y * 120 / image.rows), 110);
    }
    cv::RNG rng(5);
    for (int i = 0; i < 40; ++i)
        cv::circle(image, {rng.uniform(0, 3000), rng.uniform(0, 2000)}, rng.uniform(20, 300),
                   cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), cv::FILLED);
    cv::Mat noise(image.size(), CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(10));
    image += noise;
    cv::imwrite(path.toStdString(), image, {cv::IMWRITE_JPEG_QUALITY, 92});
    return path;
}

// Turns the event loop until `done` holds, looking again every 2 ms without
// spinning (the GUI thread's processor time is the window's own work);
// false after 120 s.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
        if (timer.elapsed() > 120000)
            return false;
    }
    return true;
}

// Processor time of the calling thread (the GUI thread here), in seconds:
// less at the mercy of the machine's other work than the wall time.
double threadCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Frames asked for one after another, as a running animation would: the
// longest gap between two frames as the GUI thread sees them, from the
// probe's start. Shared with the queued calls, which may outlive the caller.
struct FrameProbe
{
    QElapsedTimer timer;
    qint64 lastFrame = 0;
    qint64 longest = 0;
    int frames = 0;
    bool probing = true;
};

std::shared_ptr<FrameProbe> startFrameProbe(QQuickWindow *window)
{
    auto probe = std::make_shared<FrameProbe>();
    probe->timer.start();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [probe, connection, window] {
            if (!probe->probing) {
                QObject::disconnect(*connection);
                return;
            }
            const qint64 now = probe->timer.nsecsElapsed();
            probe->longest = std::max(probe->longest, now - probe->lastFrame);
            probe->lastFrame = now;
            ++probe->frames;
            window->update();
        },
        Qt::QueuedConnection);
    window->update();
    return probe;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// The stack of 12: no category among them flattens, so none is locked and
// every entry is shown.
const char *const kStack[] = {"Denoise",        "Sharpen",  "Exposure Adjust", "White Balance Adjust",
                              "Text Recovery",  "Denoise",  "Sharpen",         "Exposure Adjust",
                              "White Balance Adjust", "Text Recovery", "Denoise", "Sharpen"};

const char *const kControls[] = {"DenoiseFilterControl", "ExpoFilterControl",  "FaceFilterControl",
                                 "RAWFilterControl",     "ResolutionFilterControl", "SharpenFilterControl",
                                 "TextFilterControl",    "WBFilterControl",    "SuperFocusFilterControl"};

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    // STACK_BENCH_QMLDEBUG=1 lets the QML profiler attach (qmlprofiler -o trace.qtd stack_bench).
    if (qEnvironmentVariableIntValue("STACK_BENCH_QMLDEBUG") == 1)
        QQmlDebuggingEnabler::enableDebugging(true);
    QTemporaryDir dir;
    isolateBenchProcess(dir);
    QApplication app(argc, argv);
    prepareWindowApplication();
    const QString photo = writePhoto(benchFolder(dir, QStringLiteral("photos")) + QStringLiteral("/stack.jpg"));

    freshWindowStore();
    TIntegrations integrations(QStringList{QStringLiteral("stack_bench")});
    auto objects = publishWindowObjects(dir, integrations);
    QQmlApplicationEngine &qml = objects->engine();
    qml.load(QUrl(QStringLiteral("qrc:/pictora/main.qml")));
    if (qml.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(qml.rootObjects().constFirst());
    if (!window)
        return 1;
    // Expressions in the window's scope and in the stack list's, which sees
    // the panel's state object.
    const auto evaluate = [&](const QString &expression) { return evaluateIn(window, expression); };
    std::atomic<int> swapped {0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++swapped; }, Qt::DirectConnection);

    waitUntil([&] { return evaluate(QStringLiteral("appWindow.visible && appWindow.rightPanel !== null")).toBool(); });
    evaluate(QStringLiteral("enableAutopilotPrompt.close(); quentaDialogLoader.active = false"));
    evaluate(QStringLiteral("controlState.loadImages([\"%1\"])").arg(photo));
    if (!waitUntil([&] { return evaluate(QStringLiteral("controlState.currentControls.autoPilot === 3")).toBool(); })) {
        std::fprintf(stderr, "the image's analysis did not end\n");
        return 1;
    }
    // Vureruviz's own proposal is replaced by the stack of 12.
    QStringList names;
    QString build;
    for (const char *category : kStack) {
        const QString cat = QString::fromLatin1(category);
        int n = 1;
        QString name = cat;
        while (names.contains(name))
            name = cat + QString::number(++n);
        names.append(name);
        build += QStringLiteral("controlState.initializeFilter(\"%1\", \"%2\");").arg(name, cat);
    }
    evaluate(build + QStringLiteral("controlState.setFilterOrder(%1)")
                         .arg(QString::fromUtf8(QJsonDocument::fromVariant(names).toJson(QJsonDocument::Compact))));
    QObject *list = window->findChild<QObject *>(QStringLiteral("filtersAccordian"));
    if (!list)
        return 1;
    const auto entries = [&] { return evaluateIn(list, QStringLiteral("filtersAccordian.count")).toInt(); };
    const auto quiet = [&] { return !evaluate(QStringLiteral("imageProcessor.processing")).toBool(); };
    const auto entryAt = [&](int row) {
        return evaluateIn(list, QStringLiteral("filtersAccordian.itemAtIndex(%1)").arg(row)).value<QObject *>();
    };
    if (!waitUntil([&] { return entries() == 12 && quiet(); })) {
        std::fprintf(stderr, "the stack of 12 was not shown\n");
        return 1;
    }

    std::vector<double> add, call, cpu, made, allControls, gaps, idleGaps;
    // Every made entry holds all nine controls (rows beyond the list's
    // cache are not made at all).
    const auto allMade = [&] {
        for (int row = 0; row < entries(); ++row) {
            QObject *entry = entryAt(row);
            entry = entry ? entry->findChild<QObject *>(QStringLiteral("enhancementDelegate")) : nullptr;
            if (entry && !entry->property("controlsMade").toBool())
                return false;
        }
        return true;
    };
    // The longest gap between frames asked for one after another for
    // `milliseconds` with nothing else to do: what the machine's load alone
    // costs, beside the gap while the hidden controls are made.
    const auto idleGap = [&](int milliseconds) {
        auto probe = startFrameProbe(window);
        waitUntil([&] { return probe->timer.elapsed() > milliseconds; });
        probe->probing = false;
        if (qEnvironmentVariableIntValue("STACK_BENCH_EACH") == 1)
            std::printf("  idle: %d frames in %d ms, longest gap %.3f s\n", probe->frames, milliseconds,
                        double(probe->longest) / 1e9);
        return double(probe->longest) / 1e9;
    };
    int shownEntries = 0;
    int shownControls = 0;
    for (int i = 0; i < runs; ++i) {
        waitUntil(quiet);
        waitUntil(allMade);
        idleGaps.push_back(idleGap(1000));
        // The entries shown now: the rebuild replaces every one of them.
        std::vector<QPointer<QObject>> before;
        for (int row = 0; row < entries(); ++row)
            before.emplace_back(entryAt(row));
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const QString added = evaluateIn(list, QStringLiteral("_state.addFilterToHistory(\"Denoise\")")).toString();
        call.push_back(double(timer.nsecsElapsed()) / 1e9);
        // The model was refilled synchronously; the delegates are made at
        // the next polish, all rows within the list's cache at once, before
        // the frame that shows them. Shown means rows are made and none of
        // them is an entry from before the call, and a frame drawn after them.
        const auto rebuilt = [&] {
            if (entries() != 13)
                return false;
            int made = 0;
            for (int row = 0; row < 13; ++row) {
                QObject *entry = entryAt(row);
                if (!entry)
                    continue;
                ++made;
                for (const QPointer<QObject> &old : before) {
                    if (old && old == entry)
                        return false;
                }
            }
            return made > 0;
        };
        bool shown = waitUntil(rebuilt);
        // The new entries are made (the list's polish, seen within the
        // 2 ms of a look).
        made.push_back(double(timer.nsecsElapsed()) / 1e9);
        // The frame that shows the new entries may already be drawn when
        // they are seen here: a frame asked for now ends the span at most one
        // frame late.
        const int framesMade = swapped;
        window->update();
        shown = shown && waitUntil([&] { return swapped > framesMade; });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!shown) {
            int made = 0, kept = 0;
            for (int row = 0; row < entries(); ++row) {
                QObject *entry = entryAt(row);
                made += entry ? 1 : 0;
                kept += entry && std::any_of(before.begin(), before.end(), [&](const QPointer<QObject> &e) { return e && e == entry; }) ? 1 : 0;
            }
            std::fprintf(stderr, "run %d: the stack was not rebuilt (%d entries, %d rows made, %d of them from before)\n",
                         i + 1, entries(), made, kept);
            return 1;
        }
        add.push_back(seconds);
        cpu.push_back(threadCpuSeconds() - cpuBefore);
        // The hidden controls follow between frames: frames are asked for
        // one after another (as a running animation would) until every made
        // entry holds all its controls; the longest gap between two frames
        // the GUI thread saw is the stall they cost.
        {
            auto probe = startFrameProbe(window);
            if (!waitUntil(allMade)) {
                std::fprintf(stderr, "run %d: the hidden controls were not all made\n", i + 1);
                return 1;
            }
            allControls.push_back(double(timer.nsecsElapsed()) / 1e9);
            // The gap up to the frame after the last control.
            const int framesSeen = probe->frames;
            waitUntil([&] { return probe->frames > framesSeen; });
            probe->probing = false;
            gaps.push_back(double(probe->longest) / 1e9);
            if (qEnvironmentVariableIntValue("STACK_BENCH_EACH") == 1)
                std::printf("  incubating: %d frames in %.3f s\n", probe->frames, probe->timer.elapsed() / 1e3);
        }
        if (qEnvironmentVariableIntValue("STACK_BENCH_EACH") == 1) {
            // What one notification of the controls map costs the shown stack.
            const double before = threadCpuSeconds();
            evaluate(QStringLiteral("controlState.propagateControlChanges()"));
            std::printf("  run %d: %.3f s, GUI thread %.3f s, all controls %.3f s, longest frame gap %.3f s, window objects %d, "
                        "list objects %d, one notification %.3f s\n",
                        i + 1, seconds, cpu.back(), allControls.back(), gaps.back(), treeObjectCount(window),
                        treeObjectCount(list), threadCpuSeconds() - before);
        }
        shownEntries = entries();
        shownControls = 0;
        for (int row = 0; row < shownEntries; ++row) {
            auto *entry = evaluateIn(list, QStringLiteral("(function() { const row = filtersAccordian.itemAtIndex(%1); return row ? row.children[0] : null })()").arg(row)).value<QObject *>();
            for (const char *control : kControls)
                shownControls += entry ? int(entry->findChildren<QObject *>(QString::fromLatin1(control)).size()) : 0;
        }
        evaluateIn(list, QStringLiteral("_state.removeFilter(\"%1\")").arg(added));
        waitUntil([&] { return entries() == 12; });
    }
    std::sort(add.begin(), add.end());
    std::sort(call.begin(), call.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(made.begin(), made.end());
    std::printf("stack_add_filter   min_s=%.3f median_s=%.3f max_s=%.3f entries=%d controls=%d load=%.2f\n", add.front(),
                median(add), add.back(), shownEntries, shownControls, loadAverage());
    // The part spent inside the call itself (the model's rows and the
    // entries the list makes at once).
    std::printf("stack_add_call     min_s=%.3f median_s=%.3f max_s=%.3f\n", call.front(), median(call), call.back());
    // From the call until the new entries are all made; the rest up to
    // the first frame is the frame's own work.
    std::printf("stack_add_made     min_s=%.3f median_s=%.3f max_s=%.3f\n", made.front(), median(made), made.back());
    // The GUI thread's processor time from the call to the frame.
    std::printf("stack_add_gui_cpu  min_s=%.3f median_s=%.3f max_s=%.3f\n", cpu.front(), median(cpu), cpu.back());
    // From the call until every made entry holds all nine controls, and the
    // longest gap between frames over that time (frames asked for
    // continuously from the first frame on).
    std::sort(allControls.begin(), allControls.end());
    std::sort(gaps.begin(), gaps.end());
    std::printf("stack_all_controls min_s=%.3f median_s=%.3f max_s=%.3f\n", allControls.front(), median(allControls),
                allControls.back());
    std::printf("stack_frame_gap    min_s=%.3f median_s=%.3f max_s=%.3f\n", gaps.front(), median(gaps), gaps.back());
    std::sort(idleGaps.begin(), idleGaps.end());
    std::printf("stack_idle_gap     min_s=%.3f median_s=%.3f max_s=%.3f (1 s of frames before each run)\n",
                idleGaps.front(), median(idleGaps), idleGaps.back());
    std::fflush(stdout);

    if (qEnvironmentVariableIntValue("STACK_BENCH_TYPES") == 1) {
        // The stack of 12 as the last rebuild left it, its hidden controls made.
        waitUntil(allMade);
        int total = 0;
        QHash<QString, int> types;
        QObject *first = nullptr;
        const int rows = entries();
        for (int row = 0; row < rows; ++row) {
            auto *item = evaluateIn(list, QStringLiteral("filtersAccordian.itemAtIndex(%1)").arg(row)).value<QObject *>();
            if (!item)
                continue;
            first = first ? first : item;
            total += treeObjectCount(item);
            countTreeTypes(item, types);
        }
        std::printf("stack_objects      entries=%d objects=%d per_entry=%d\n", rows, total, rows ? total / rows : 0);
        int inControls = 0;
        for (const char *control : kControls) {
            QObject *sample = first ? first->findChild<QObject *>(QString::fromLatin1(control)) : nullptr;
            inControls += sample ? treeObjectCount(sample) : 0;
        }
        std::printf("  first entry without its controls objects=%d\n", first ? treeObjectCount(first) - inControls : 0);
        for (const char *control : kControls) {
            QObject *sample = first ? first->findChild<QObject *>(QString::fromLatin1(control)) : nullptr;
            std::printf("  %-24s objects=%d\n", control, sample ? treeObjectCount(sample) : 0);
            if (qEnvironmentVariableIntValue("STACK_BENCH_TYPES_DEEP") == 1 && sample) {
                QHash<QString, int> own;
                countTreeTypes(sample, own);
                const auto top = byFrequency(own);
                for (size_t i = 0; i < top.size() && i < 12; ++i)
                    std::printf("      %5d %s\n", top[i].first, qPrintable(top[i].second));
            }
        }
        std::printf("  most frequent types over the stack:\n");
        const auto sorted = byFrequency(types);
        for (size_t i = 0; i < sorted.size() && i < 30; ++i)
            std::printf("  %7d %s\n", sorted[i].first, qPrintable(sorted[i].second));
    }
    if (qEnvironmentVariableIntValue("STACK_BENCH_PROBE") == 1) {
        for (const char *probe : {"controlState.modelParamInfo", "controlState.currentControls", "controlState.filterOrder"}) {
            const QString js = QStringLiteral("(function(){const t=Date.now(); for(let i=0;i<117;i++) { const v = %1; } return Date.now()-t})()").arg(QString::fromLatin1(probe));
            std::printf("  probe %-30s x117 ms=%d\n", probe, evaluate(js).toInt());
        }
    }
    if (qEnvironmentVariableIntValue("STACK_BENCH_CONTROLS") == 1) {
        // Each control type made 13 times under the panel with a context of
        // the first filter, as the entries hold them, and destroyed again.
        auto *entry = evaluateIn(list, QStringLiteral("filtersAccordian.itemAtIndex(0).children[0]")).value<QObject *>();
        for (const char *control : kControls) {
            QObject *sample = entry ? entry->findChild<QObject *>(QString::fromLatin1(control)) : nullptr;
            if (!sample)
                continue;
            std::vector<double> times;
            for (int r = 0; r < 3; ++r) {
                QElapsedTimer timer;
                timer.start();
                std::vector<QObject *> made;
                QQmlComponent component(&qml);
                component.setData(QStringLiteral("import pictora\n%1 {}").arg(QString::fromLatin1(control)).toUtf8(), QUrl());
                for (int k = 0; k < 13; ++k) {
                    // Hidden, as in an entry of another category: a hidden control never writes.
                    QVariantMap required {{QStringLiteral("visible"), false}};
                    for (const char *name : {"filterContext", "subjectControls", "textControls", "imageProcessor",
                                             "currentImage", "originalSize", "currentCropRect"})
                        if (sample->property(name).isValid())
                            required.insert(QString::fromLatin1(name), sample->property(name));
                    QObject *object = component.createWithInitialProperties(required, qmlContext(entry));
                    if (auto *item = qobject_cast<QQuickItem *>(object))
                        item->setParentItem(qobject_cast<QQuickItem *>(entry));
                    made.push_back(object);
                }
                times.push_back(double(timer.nsecsElapsed()) / 1e9);
                for (QObject *object : made)
                    delete object;
                if (component.isError())
                    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            }
            std::printf("  %-24s x13 median_ms=%.1f\n", control, median(times) * 1e3);
        }
    }
    if (qEnvironmentVariableIntValue("STACK_BENCH_ELEMENTS") == 1) {
        // The elements the controls are built of, each made 100 times under
        // the first entry and destroyed again: the cost of one instance, and
        // its objects.
        auto *entry = evaluateIn(list, QStringLiteral("filtersAccordian.itemAtIndex(0).children[0]")).value<QObject *>();
        const char *const elements[][2] = {
            {"WLabel", "WLabel { text: \"Strength\" }"},
            {"WIconImage", "WIconImage { source: BrisaStyle.icon.dial }"},
            {"WHoverTip", "WHoverTip { text: \"A tip\" }"},
            {"WTextField", "WTextField {}"},
            {"WAutoPilotDot", "WAutoPilotDot {}"},
            {"WLabeledPrettySlider", "WLabeledPrettySlider { text: \"Strength\" }"},
            {"FilterSlider", "FilterSlider { writable: false; shownValue: 50; text: \"Strength\"; tipText: \"A tip\" }"},
            {"WGridOption", "WGridOption { text: \"Standard\"; tooltipText: \"A tip\" }"},
            {"WGridSelect(3)", "WGridSelect { column: 3; row: 1; model: [{text: \"A\", value: 0}, {text: \"B\", value: 1}, {text: \"C\", value: 2}] }"},
            {"WComboBox", "WComboBox { model: [\"A\", \"B\"] }"},
            {"WSwitch", "WSwitch {}"},
            {"WButton", "WButton { text: \"Go\" }"},
            {"APResetButton", "APResetButton {}"},
        };
        // STACK_BENCH_EXTRA: more snippets to time, separated by "||".
        std::vector<std::pair<QString, QString>> snippets;
        for (const auto &element : elements)
            snippets.emplace_back(QString::fromLatin1(element[0]), QString::fromLatin1(element[1]));
        for (const QString &extra : qEnvironmentVariable("STACK_BENCH_EXTRA").split(QStringLiteral("||"), Qt::SkipEmptyParts))
            snippets.emplace_back(extra.left(40), extra);
        for (const auto &element : snippets) {
            std::vector<double> times;
            int count = 0;
            for (int r = 0; r < 3; ++r) {
                QQmlComponent component(&qml);
                component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Layouts\nimport QtQuick.Templates as T\n"
                                                 "import BrisaUI\nimport pictora\n%1")
                                      .arg(element.second).toUtf8(),
                                  // STACK_BENCH_EXTRA_DIR: a folder whose QML files the snippets may name.
                                  qEnvironmentVariableIsSet("STACK_BENCH_EXTRA_DIR")
                                      ? QUrl::fromLocalFile(qEnvironmentVariable("STACK_BENCH_EXTRA_DIR") + QStringLiteral("/Bench.qml"))
                                      : QUrl());
                if (component.isError()) {
                    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
                    break;
                }
                std::vector<QObject *> made;
                QElapsedTimer timer;
                timer.start();
                for (int k = 0; k < 100; ++k) {
                    QObject *object = component.create(qmlContext(entry));
                    if (auto *item = qobject_cast<QQuickItem *>(object))
                        item->setParentItem(qobject_cast<QQuickItem *>(entry));
                    made.push_back(object);
                }
                times.push_back(double(timer.nsecsElapsed()) / 1e9);
                count = made.empty() || !made.front() ? 0 : treeObjectCount(made.front());
                for (QObject *object : made)
                    delete object;
            }
            if (!times.empty())
                std::printf("  %-40s x100 median_ms=%.1f objects=%d\n", qPrintable(element.first), median(times) * 1e3, count);
        }
    }
    objects.reset();
    return 0;
}
