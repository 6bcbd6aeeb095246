// Benchmark of the main window's start (not a test): from the creation of
// the QML engine over the entry function's objects to the window's first
// frame on screen, each run on an empty settings store of its own. Needs a
// display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/window_bench [RUNS]
//
// Prints the first (cold) run and the range of the later ones:
// "<case> first_s=<s> min_s=<s> median_s=<s> max_s=<s> peak_mb=<MB>".
// The target is one second or less to the first frame.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "AppIdentity.h"
#include "ContextObjects.h"
#include "ProcessUsage.h"
#include "SecretStore.h"
#include "TIntegrations.h"
#include "WindowProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(pictoraPlugin)
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

namespace {

struct Times {
    double loaded = 0;     // engine created and the document loaded
    double firstFrame = 0; // the window's first frame swapped
};

// One start on an empty store; negative times when no frame came.
Times startOnce(const QTemporaryDir &dir)
{
    freshWindowStore();
    TIntegrations integrations(QStringList{QStringLiteral("window_bench")});

    Times times;
    QElapsedTimer timer;
    timer.start();
    auto objects = publishWindowObjects(dir, integrations);
    QQmlApplicationEngine &engine = objects->engine();
    QEventLoop frame;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &frame, [&](QObject *object, const QUrl &) {
        if (auto *window = qobject_cast<QQuickWindow *>(object))
            QObject::connect(window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit, Qt::QueuedConnection);
    });
    engine.load(QUrl(QStringLiteral("qrc:/pictora/main.qml")));
    times.loaded = double(timer.nsecsElapsed()) / 1e9;
    QTimer::singleShot(30000, &frame, [&] { times.firstFrame = -1; frame.quit(); });
    frame.exec();
    if (times.firstFrame == 0)
        times.firstFrame = double(timer.nsecsElapsed()) / 1e9;
    objects.reset();
    return times;
}

void report(const char *name, double first, std::vector<double> later)
{
    std::sort(later.begin(), later.end());
    std::printf("%-22s first_s=%.3f min_s=%.3f median_s=%.3f max_s=%.3f peak_mb=%.0f\n", name, first,
                later.empty() ? 0.0 : later.front(), median(later), later.empty() ? 0.0 : later.back(), peakMb());
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    QTemporaryDir dir;
    isolateBenchProcess(dir);
    QApplication app(argc, argv);
    prepareWindowApplication();

    std::vector<Times> all;
    for (int i = 0; i < runs; ++i) {
        all.push_back(startOnce(dir));
        if (all.back().firstFrame < 0) {
            std::fprintf(stderr, "run %d: no frame within 30 s\n", i + 1);
            return 1;
        }
    }
    std::vector<double> loaded, frames;
    for (size_t i = 1; i < all.size(); ++i) {
        loaded.push_back(all[i].loaded);
        frames.push_back(all[i].firstFrame);
    }
    report("window_loaded", all.front().loaded, loaded);
    report("window_first_frame", all.front().firstFrame, frames);
    return 0;
}
