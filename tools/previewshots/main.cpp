// Screenshots of the image preview: the window of PreviewShots.qml hosts the
// preview over the tests' stand-ins for the main window and the real engine,
// steps through the views and zooms in both themes and writes every frame
// into one picture, a row per theme.

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ImageData.h"
#include "PrivateSettingsStore.h"
#include "QmlRegistration.h"
#include "QmlStandIns.h"
#include "TestImages.h"

// Both modules are static plugins, which nothing else refers to by symbol; the macro pulls each
// one into the program and registers it, so that QML can resolve their imports.
Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)
Q_IMPORT_QML_PLUGIN(pictoraPlugin)

namespace {

// Waits in a nested event loop rather than sleeping, so rendering, timers and queued signals keep
// running on this thread meanwhile.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the window settle: the step's result arrives and is drawn, or the
// time runs out (the crop view waits for nothing).
void settle(QQuickWindow *window, QObject *root)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        // The pause comes before the check, so "ready" is read no sooner than 100 ms after the
        // step was requested, and a value left from the step before has time to change.
        window->requestUpdate();
        pause(100);
        if (root->property("ready").toBool())
            break;
    }
    // "ready" tells of the result, not of its drawing, so three more updates, at least 300 ms in
    // all, let the scene catch up.
    for (int i = 0; i < 3; ++i) {
        window->requestUpdate();
        pause(100);
    }
}

// Returns an empty matrix when the file can't be read, which main() turns into an error; an empty
// path gives a generated 1800 x 1200 picture instead.
cv::Mat loadPhoto(const QString &path)
{
    if (path.isEmpty())
        return testimages::photo(1800, 1200, 3);
    cv::Mat pixels = cv::imread(path.toStdString(), cv::IMREAD_COLOR);
    // The image data is in RGB order.
    if (!pixels.empty())
        cv::cvtColor(pixels, pixels, cv::COLOR_BGR2RGB);
    return pixels;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    registerQmlTypes();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Screenshots of the image preview."));
    parser.addHelpOption();
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("The photograph to show."),
                                         QStringLiteral("file"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Write every step in both themes into <file>."),
                                              QStringLiteral("file"));
    parser.addOption(imageOption);
    parser.addOption(screenshotOption);
    parser.process(app);
    // A missing option exits with 2, failures further on with 1.
    if (!parser.isSet(screenshotOption)) {
        qCritical() << "Name the picture to write with --screenshot";
        return 2;
    }
    countQmlWarnings();

    const cv::Mat pixels = loadPhoto(parser.value(imageOption));
    if (pixels.empty()) {
        qCritical() << "Could not read" << parser.value(imageOption);
        return 1;
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(":/BrisaUI"));
    engine.addImportPath(QStringLiteral(":/"));
    usePrivateSettingsStore();
    if (!addQmlStandIns(engine, QUrl(QStringLiteral("qrc:/previewshots/Harness.qml"))))
        return 1;
    const QString name = parser.isSet(imageOption) ? parser.value(imageOption) : QStringLiteral("/photos/generated.jpg");
    // Set before load(), because the bindings of the window look the name up while it is being
    // created.
    engine.rootContext()->setContextProperty(
        QStringLiteral("photoData"),
        QVariantMap {{QStringLiteral("uid"), name},
                     {QStringLiteral("filepath"), name},
                     {QStringLiteral("image"), ImageData(pixels).toVariant()},
                     {QStringLiteral("fullSize"), QSize(pixels.cols, pixels.rows)}});
    engine.load(QUrl(QStringLiteral("qrc:/previewshots/PreviewShots.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    // The cast gives null if the root element of the QML file is not a window.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject *root = window;

    // The new image centres itself once more on the next turn; let it.
    for (int i = 0; i < 3; ++i) {
        window->requestUpdate();
        pause(100);
    }

    const int steps = root->property("stepCount").toInt();
    QList<QImage> frames;
    for (const bool dark : {true, false}) {
        for (int step = 0; step < steps; ++step) {
            // Parameters without a type in a QML function are QVariants, hence the argument types.
            // The call runs directly on this thread, so the step has been requested before
            // settle() starts to wait.
            QMetaObject::invokeMethod(root, "show", Q_ARG(QVariant, step), Q_ARG(QVariant, dark));
            settle(window, root);
            const QImage frame = window->grabWindow();
            if (frame.isNull()) {
                qCritical() << "Could not grab the window";
                return 1;
            }
            frames.append(frame);
        }
    }

    const QSize cell = frames.first().size();
    QImage sheet(cell.width() * steps, cell.height() * 2, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    // Frames lie in the order they were taken, the dark theme first. With 5 steps, frame 7 lands
    // in column 7 % 5 = 2 of row 7 / 5 = 1, the light row.
    for (int i = 0; i < frames.size(); ++i)
        painter.drawImage((i % steps) * cell.width(), (i / steps) * cell.height(), frames.at(i));
    painter.end();
    if (!sheet.save(parser.value(screenshotOption))) {
        qCritical() << "Could not write" << parser.value(screenshotOption);
        return 1;
    }
    // Checked after saving, so the picture is there to look at even when QML warnings make the run
    // fail.
    if (qmlWarningCount() > 0) {
        qCritical() << "Preview screenshots:" << qmlWarningCount() << "warnings";
        return 1;
    }
    qInfo() << "Preview screenshots written to" << parser.value(screenshotOption);
    return 0;
}
