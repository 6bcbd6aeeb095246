// Benchmark of the open-image strip (not a test): the GUI-thread time of
// opening 1,000 images into the strip, then of "Select all", "Invert
// selection" and a Shift-click across every tile, each with the event-loop
// turn that hands the selection to the controller. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/strip_bench [RUNS]
//
// Prints one line per case: "<case> min_ms=<ms> median_ms=<ms> max_ms=<ms>";
// each case's time includes the hand-off queued for the next turn, and
// "append_rows_and_next_frame" the list's layout and one frame as well.
// Targets: appending 300 ms or less, each selection command 16 ms or less.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "QmlRegistration.h"
#include "TControls.h"
#include "TImageUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(pictoraPlugin)
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)

namespace {

constexpr int ImageCount = 1000;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The work a command queues for the next turn (the hand-off to the
// controller), without drawing a frame.
void runQueued()
{
    QCoreApplication::sendPostedEvents();
}

// Everything pending, the list's layout and a frame included.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QObject *create(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    QObject *object = component.create();
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(2);
    }
    return object;
}

void print(const char *name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%s min_ms=%.2f median_ms=%.2f max_ms=%.2f\n", name, values.front(), values[values.size() / 2],
                values.back());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    registerQmlTypes();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(":/BrisaUI"));
    engine.addImportPath(QStringLiteral(":/"));
    // Owned by the application, so they outlive the engine's objects.
    TControls &controls = *new TControls(&app);
    engine.rootContext()->setContextProperty(QStringLiteral("controlState"), &controls);
    engine.rootContext()->setContextProperty(QStringLiteral("imageUtils"), new TImageUtils(&app));
    engine.rootContext()->setContextProperty(
        QStringLiteral("mainSettings"),
        create(engine, "import QtQuick; QtObject { property bool autopilotRecommendFilters: false }"));
    engine.rootContext()->setContextProperty(QStringLiteral("baseTheme"),
                                             create(engine, "import pictora; BaseTheme { isWindows: false }"));
    engine.rootContext()->setContextProperty(
        QStringLiteral("appContext"), create(engine, "import QtQuick; QtObject { property bool isMac: false }"));

    auto *window = qobject_cast<QQuickWindow *>(create(engine, R"(
        import QtQuick
        import pictora
        Window {
            id: _window
            property alias strip: _strip
            property var session: controlState
            width: 1600
            height: 400
            visible: true
            OpenFileTooltip { id: _tip }
            OpenFilesView {
                id: _strip
                y: 269
                width: parent.width
                height: 131
                controlState: _window.session
                tooltip: _tip
            }
        }
    )"));
    auto *strip = window->property("strip").value<QQuickItem *>();
    auto *list = strip->findChild<QQuickItem *>(QStringLiteral("tileList"));
    settle();

    // Files the tiles do not decode themselves, so no file is needed.
    QStringList paths;
    for (int i = 0; i < ImageCount; ++i)
        paths.append(QStringLiteral("/photos/bench/image%1.heic").arg(i, 4, 10, QLatin1Char('0')));

    std::map<std::string, std::vector<double>> times;
    for (int run = 0; run < runs; ++run) {
        controls.reset();
        settle();
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");

        QElapsedTimer timer;
        timer.start();
        controls.loadImages(paths);
        runQueued();
        times["append_rows"].push_back(msSince(timer));
        settle();
        times["append_rows_and_next_frame"].push_back(msSince(timer));

        timer.restart();
        QMetaObject::invokeMethod(strip, "selectAllFiles");
        runQueued();
        times["select_all"].push_back(msSince(timer));
        settle();

        timer.restart();
        QMetaObject::invokeMethod(strip, "invertSelection");
        runQueued();
        times["invert_all_to_current"].push_back(msSince(timer));
        settle();

        QMetaObject::invokeMethod(strip, "deselectAllFiles");
        settle();
        timer.restart();
        QMetaObject::invokeMethod(strip, "invertSelection");
        runQueued();
        times["invert_to_all_but_one"].push_back(msSince(timer));
        settle();

        // From the first tile, current and alone, to the last one.
        controls.setCurrentIndex(0, true);
        settle();
        QMetaObject::invokeMethod(strip, "deselectAllFiles");
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        settle();
        QQuickItem *last = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, ImageCount - 1));
        if (!last) {
            std::fprintf(stderr, "no tile for the last image\n");
            return 2;
        }
        strip->setProperty("shiftPressed", true);
        timer.restart();
        QMetaObject::invokeMethod(last, "clicked", Q_ARG(int, ImageCount - 1));
        runQueued();
        times["shift_click_across"].push_back(msSince(timer));
        settle();
        strip->setProperty("shiftPressed", false);
        if (controls.selectedImages().size() != ImageCount) {
            std::fprintf(stderr, "the Shift-click selected %lld images\n", qlonglong(controls.selectedImages().size()));
            return 2;
        }
    }
    for (const auto &[name, values] : times)
        print(name.c_str(), values);
    // The scene is left to the process's end: the list's recycled tiles
    // make an orderly teardown of the window crash in this Qt version.
    std::fflush(stdout);
    std::_Exit(0);
}
