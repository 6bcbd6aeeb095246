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
//
//   [WINDOW_BENCH_DOCUMENT=other.qml] window_bench parts [later]
//
// One start, split into the document's compilation, its creation and the
// first frame, then the editing screen made after that frame (when it is
// made, the memory then and its objects), then the objects the window holds
// with it: how many at the first frame, and
// per child of the window (its items and its non-visual objects alike),
// largest first; a Loader counts what it has loaded; the most frequent
// types; the shader effects, effect sources and layers, and the images read,
// each with whether the first frame draws it. "later" starts on a store where
// the first-start prompts were answered. WINDOW_BENCH_QMLDEBUG=1 lets the QML
// profiler attach.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlDebuggingEnabler>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "AppIdentity.h"
#include "ContextObjects.h"
#include "ProcessUsage.h"
#include "SecretStore.h"
#include "Startup.h"
#include "TIntegrations.h"
#include "WindowProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>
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

// The resident memory of the process now, in MB.
double residentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Every object below `object` (itself included), by parent-child links: a
// visual item's children are its QObject children too in a QML document.
int objectCount(const QObject *object)
{
    int count = 1;
    for (const QObject *child : object->children())
        count += objectCount(child);
    return count;
}

// `objects` largest first with their object counts, each named by its
// objectName or its type; a part of more than a tenth of the window is
// broken down one level further, down to three levels.
void printParts(const QList<QObject *> &objects, const QObject *skip, int depth, int total = 0)
{
    std::vector<std::pair<int, QObject *>> parts;
    for (QObject *object : objects) {
        if (object != skip)
            parts.emplace_back(objectCount(object), object);
    }
    std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    if (total == 0) {
        for (const auto &part : parts)
            total += part.first;
    }
    for (const auto &[count, object] : parts) {
        if (count < 20 && depth > 0)
            continue;
        const QString name = object->objectName().isEmpty() ? QString::fromUtf8(object->metaObject()->className())
                                                             : object->objectName();
        std::printf("%*s%6d %s\n", depth * 4, "", count, qPrintable(name));
        if (depth < 3 && count * 10 > total)
            printParts(object->children(), nullptr, depth + 1, total);
    }
}

// Whether `item` is drawn: it and every item above it visible and not
// transparent.
bool drawn(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    }
    return true;
}

// The path of object names (or types) from the window's content to `item`.
QString itemPath(const QQuickItem *item)
{
    QStringList names;
    for (; item && item->parentItem(); item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            names.prepend(item->objectName());
    }
    return names.join(u'/');
}

// The items that bring a shader or an offscreen pass of their own: shader
// effects, effect sources and items with a layer, with whether the first
// frame draws them. Each pipeline a frame draws is compiled on its first
// swap by a software renderer, and each pass holds a texture of its size.
void printOwnShaders(QQuickItem *item)
{
    const QString type = QString::fromUtf8(item->metaObject()->className());
    const bool layered = item->property("layer").value<QObject *>()
                         && item->property("layer").value<QObject *>()->property("enabled").toBool();
    if (item->inherits("QQuickShaderEffect") || item->inherits("QQuickShaderEffectSource") || layered) {
        std::printf("  %s%s%s %.0fx%.0f %s\n", drawn(item) ? "" : "(hidden) ",
                    qPrintable(type.section(QStringLiteral("_QML"), 0, 0)), layered ? " (layer)" : "", item->width(),
                    item->height(), qPrintable(itemPath(item)));
    }
    for (QQuickItem *child : item->childItems())
        printOwnShaders(child);
}

// The images the window has read by its first frame, with their pixel sizes
// and whether the frame draws them: a hidden image is read and kept all the
// same. Returns the pixels read for hidden images.
qint64 printImages(QQuickItem *item)
{
    qint64 hiddenPixels = 0;
    const QString type = QString::fromUtf8(item->metaObject()->className());
    const QSize size = item->property("sourceSize").toSize();
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 1 && size.width() * size.height() >= 4096) {
        const bool shown = drawn(item);
        if (!shown)
            hiddenPixels += qint64(size.width()) * size.height();
        std::printf("  %s%dx%d %s %s\n", shown ? "" : "(hidden) ", size.width(), size.height(),
                    qPrintable(item->property("source").toUrl().toString().section(u'/', -2)),
                    qPrintable(itemPath(item)));
    }
    for (QQuickItem *child : item->childItems())
        hiddenPixels += printImages(child);
    return hiddenPixels;
}

// Counts the objects below `object` (itself included) by type.
void countTypes(const QObject *object, QHash<QString, int> &counts)
{
    QString type = QString::fromUtf8(object->metaObject()->className());
    if (const qsizetype cut = type.indexOf(u"_QML"); cut > 0)
        type.truncate(cut);
    ++counts[type];
    for (const QObject *child : object->children())
        countTypes(child, counts);
}

// The window's direct parts: its content item's children (items, popups and
// other objects) and its own, each named by its objectName or its type.
int reportParts(const QTemporaryDir &dir, bool laterStart)
{
    freshWindowStore();
    if (laterStart) { // the first-start prompts were answered before
        QSettings settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
        settings.setValue(QStringLiteral("quentaDialogShown"), true);
        settings.setValue(QStringLiteral("autopilotTogglePromptShown"), true);
        settings.setValue(QStringLiteral("hasMigrated"), true);
    }
    TIntegrations integrations(QStringList{QStringLiteral("window_bench")});
    const double startMb = residentMb();
    QElapsedTimer timer;
    timer.start();
    auto objects = publishWindowObjects(dir, integrations);
    const double engineS = double(timer.nsecsElapsed()) / 1e9;
    // Another document over the same objects, to weigh a part alone.
    const QString document = qEnvironmentVariable("WINDOW_BENCH_DOCUMENT", QStringLiteral("qrc:/pictora/main.qml"));
    QQmlComponent component(&objects->engine(), QUrl::fromUserInput(document, QDir::currentPath()));
    const double compiledS = double(timer.nsecsElapsed()) / 1e9;
    const double compiledMb = residentMb();
    std::unique_ptr<QObject> root(component.create());
    const double createdS = double(timer.nsecsElapsed()) / 1e9;
    const double createdMb = residentMb();
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QEventLoop frame;
    QObject::connect(window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(30000, &frame, &QEventLoop::quit);
    frame.exec();
    const double frameS = double(timer.nsecsElapsed()) / 1e9;
    std::printf("engine_s=%.3f compiled_s=%.3f created_s=%.3f first_frame_s=%.3f\n", engineS, compiledS, createdS,
                frameS);
    std::printf("resident_mb: start=%.0f compiled=%.0f created=%.0f first_frame=%.0f\n", startMb, compiledMb,
                createdMb, residentMb());
    const int firstFrameObjects = objectCount(window);

    // The editing screen, made after the first frame.
    QObject *screenLoader = window->findChild<QObject *>(QStringLiteral("editingScreenLoader"));
    QElapsedTimer screenWait;
    screenWait.start();
    while (screenLoader && !window->findChild<QObject *>(QStringLiteral("rightPanel")) && screenWait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (screenLoader)
        std::printf("editing_screen_s=%.3f editing_screen_mb=%.0f editing_screen_objects=%d\n",
                    double(timer.nsecsElapsed()) / 1e9, residentMb(), objectCount(window) - firstFrameObjects);

    QList<QObject *> children = window->children();
    children.append(window->contentItem()->children());
    std::printf("objects at the first frame=%d\n", firstFrameObjects);
    printParts(children, window->contentItem(), 0);
    QHash<QString, int> types;
    countTypes(window, types);
    std::vector<std::pair<int, QString>> byType;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        byType.emplace_back(it.value(), it.key());
    std::sort(byType.begin(), byType.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("most frequent types:\n");
    for (size_t i = 0; i < byType.size() && i < 20; ++i)
        std::printf("%6d %s\n", byType[i].first, qPrintable(byType[i].second));
    std::printf("shader effects and layers (hidden: not drawn on the first frame):\n");
    printOwnShaders(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem());
    std::printf("images of 64 x 64 pixels or more read by the first frame:\n");
    const qint64 hiddenPixels = printImages(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem());
    std::printf("hidden_image_mb=%.1f\n", double(hiddenPixels) * 4 / (1024 * 1024));
    root.reset();
    objects.reset();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // WINDOW_BENCH_QMLDEBUG=1 lets the QML profiler attach
    // (qmlprofiler -o trace.qtd window_bench parts later).
    if (qEnvironmentVariableIntValue("WINDOW_BENCH_QMLDEBUG") == 1)
        QQmlDebuggingEnabler::enableDebugging(true);
    QTemporaryDir dir;
    isolateBenchProcess(dir);
    QApplication app(argc, argv);
    prepareWindowApplication();
    limitTextureAtlas(); // as the program does
    if (argc > 1 && std::strcmp(argv[1], "parts") == 0)
        return reportParts(dir, argc > 2 && std::strcmp(argv[2], "later") == 0);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;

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
