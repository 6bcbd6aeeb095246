// Qt Quick Test runner for the application module's elements.
//
// Both modules are linked statically; the engine finds the library under
// ":/BrisaUI" and the application module at the resource root.
// Every engine also gets the harness objects of Harness.qml as context
// properties, named after their objectName, so components that reach for
// window-level ids (as they would inside the main window) find them.

#include <QDesktopServices>
#include <memory>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QColor>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ImageData.h"
#include "LoopbackServer.h"
#include "PrivateSettingsStore.h"
#include "QmlStandIns.h"
#include "TFilterGenerator.h"
#include "TPresetsManager.h"
#include "QmlRegistration.h"
#include "TestImages.h"
#include "TMathUtils.h"


Q_IMPORT_QML_PLUGIN(BrisaUIPlugin)
Q_IMPORT_QML_PLUGIN(pictoraPlugin)

// Takes the web addresses handed to the desktop's browser, so that tests see
// what was opened and no browser starts. Every engine reaches it as
// "urlRecorder".
class UrlRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)

public:
    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        emit urlsChanged();
    }

public slots:
    void open(const QUrl &url)
    {
        m_urls.append(url.toString());
        emit urlsChanged();
    }

signals:
    void urlsChanged();

private:
    QStringList m_urls;
};

// Files for the tests: a private folder, and text written into it.
class TestFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)
    // Where screenshots of the pixel tests are kept for a look.
    Q_PROPERTY(QString screenshotFolder READ screenshotFolder CONSTANT)

public:
    QString folder() const { return m_dir.path(); }
    QString screenshotFolder() const
    {
        const QString folder = QStringLiteral(VORNE_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        return folder;
    }

    // Writes `text` to `name` in the folder; true when written.
    Q_INVOKABLE bool write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    // A synthetic photograph written as a JPEG file in the folder; its path,
    // empty when it could not be written.
    Q_INVOKABLE QString writePhoto(const QString &name, int width, int height, int seed) const
    {
        const QString path = m_dir.filePath(name);
        return cv::imwrite(path.toStdString(), testimages::photo(width, height, seed)) ? path : QString();
    }

    // A photograph of the opencv-doc package as the reader's image-data map
    // ({uid, image, filepath, canOpenInRAWPipeline}); empty when unreadable.
    Q_INVOKABLE QVariantMap samplePhoto(const QString &name) const
    {
        const QString path = QStringLiteral(VORNE_OPENCV_SAMPLES "/") + name;
        const cv::Mat bgr = cv::imread(path.toStdString(), cv::IMREAD_COLOR);
        if (bgr.empty())
            return {};
        cv::Mat pixels;
        cv::cvtColor(bgr, pixels, cv::COLOR_BGR2RGB);
        return {{QStringLiteral("uid"), path}, {QStringLiteral("image"), ImageData(pixels).toVariant()},
                {QStringLiteral("filepath"), path}, {QStringLiteral("canOpenInRAWPipeline"), false}};
    }

    // A filter generator over the statistics file `name` of the folder, owned
    // by the caller's engine.
    Q_INVOKABLE QObject *filterGenerator(const QString &name) const
    {
        auto *generator = new TFilterGenerator;
        generator->load(m_dir.filePath(name));
        return generator;
    }

    // Makes `name` under the folder (or `name` itself when absolute) the
    // user's download folder (through the desktop's user-dirs file in a
    // configuration folder of the tests' own); the folder itself is not made.
    // An empty name restores the start's configuration folder. Returns the
    // download folder's path.
    Q_INVOKABLE QString useDownloadFolder(const QString &name)
    {
        static const QByteArray original = qgetenv("XDG_CONFIG_HOME");
        if (name.isEmpty()) {
            qputenv("XDG_CONFIG_HOME", original);
            return {};
        }
        const QString config = m_dir.filePath(QStringLiteral("xdg-config"));
        QDir().mkpath(config);
        const QString folder = QDir::isAbsolutePath(name) ? name : m_dir.filePath(name);
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        if (!dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        dirs.write("XDG_DOWNLOAD_DIR=\"" + folder.toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        return folder;
    }

    // Makes `name` in the folder as a folder nobody may write into; true when made.
    Q_INVOKABLE bool makeReadOnlyFolder(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        return QDir().mkpath(path)
               && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }

    // Removes the file at `path`; true when it was there and is gone.
    Q_INVOKABLE bool remove(const QString &path) { return QFile::remove(path); }

private:
    QTemporaryDir m_dir;
};

// Images for the preview's tests, as the engine and the reader hand them
// over: "testImages" in every engine.
class TestImageFactory : public QObject
{
    Q_OBJECT

public:
    // One colour all over (8-bit RGB, the order of the image data).
    Q_INVOKABLE QVariant solid(int width, int height, const QColor &color) const
    {
        cv::Mat pixels(height, width, CV_8UC3, cv::Scalar(color.red(), color.green(), color.blue()));
        return ImageData(pixels).toVariant();
    }

    // A synthetic photograph.
    Q_INVOKABLE QVariant photo(int width, int height, int seed = 1) const
    {
        return ImageData(testimages::photo(width, height, seed)).toVariant();
    }

    // A synthetic photograph under Gaussian noise of `sigma` grey levels, as
    // the reader's image-data map ({uid, image, filepath}).
    Q_INVOKABLE QVariantMap noisyPhoto(int width, int height, double sigma) const
    {
        cv::Mat rgb;
        cv::cvtColor(testimages::withNoise(testimages::photo(width, height, 3), sigma), rgb, cv::COLOR_BGR2RGB);
        const QString uid = QStringLiteral("noisy-%1.png").arg(sigma);
        return {{QStringLiteral("uid"), uid}, {QStringLiteral("image"), ImageData(rgb).toVariant()},
                {QStringLiteral("filepath"), uid}, {QStringLiteral("canOpenInRAWPipeline"), false}};
    }

    // A noise estimate of an image: the standard deviation of its grey
    // levels less a 3x3 Gaussian blur of them (in 8-bit grey levels).
    Q_INVOKABLE double noiseLevel(const QVariant &image) const
    {
        const cv::Mat pixels = ImageData::fromVariant(image).pixels();
        if (pixels.empty())
            return -1;
        cv::Mat grey;
        if (pixels.channels() >= 3)
            cv::cvtColor(pixels, grey, pixels.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
        else
            grey = pixels;
        const double scale = grey.depth() == CV_16U ? 1.0 / 257 : grey.depth() == CV_32F ? 255.0 : 1.0;
        cv::Mat level, smooth;
        grey.convertTo(level, CV_32F, scale);
        cv::GaussianBlur(level, smooth, cv::Size(3, 3), 1.0);
        cv::Scalar mean, deviation;
        cv::meanStdDev(level - smooth, mean, deviation);
        return deviation[0];
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // The application's Controls style.
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        registerQmlTypes();
        m_server = std::make_unique<LoopbackServer>();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        // Addresses that must never be opened: recorded too, so that a test sees one that was.
        for (const char *scheme : {"file", "javascript", "vorne-x"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        for (const char *scheme : {"file", "javascript", "vorne-x"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/BrisaUI"));
        engine->addImportPath(QStringLiteral(":/"));
        engine->rootContext()->setContextProperty(QStringLiteral("urlRecorder"), &m_urls);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), &m_files);
        engine->rootContext()->setContextProperty(QStringLiteral("loopbackServer"), m_server.get());

        // The window's preset store on the tests' folder, and the suggestion
        // statistics of the run tree.
        auto *presets = new TPresetsManager(engine);
        QDir(m_files.folder()).mkpath(QStringLiteral("presets"));
        presets->setPresetsDirectory(m_files.folder() + QStringLiteral("/presets"));
        engine->rootContext()->setContextProperty(QStringLiteral("presetsManager"), presets);
        auto *generator = new TFilterGenerator(engine);
        generator->load(QStringLiteral(VORNE_FILTER_DATA "/likely_f_sel_combs.json"));
        engine->rootContext()->setContextProperty(QStringLiteral("filterGenerator"), generator);
        engine->rootContext()->setContextProperty(QStringLiteral("testImages"), &m_images);

        // The window's settings are the real table, at its defaults.
        usePrivateSettingsStore();
        // The application's brush-size mapping, which the harness's stand-in hands on to.
        engine->rootContext()->setContextProperty(QStringLiteral("nativeMathUtils"), &m_mathUtils);
        addQmlStandIns(*engine, QUrl(QStringLiteral("qrc:/harness/Harness.qml")));
    }

private:
    UrlRecorder m_urls;
    TestFiles m_files;
    TestImageFactory m_images;
    TMathUtils m_mathUtils;
    // Made once the application exists: its socket needs the event loop.
    std::unique_ptr<LoopbackServer> m_server;
};

QUICK_TEST_MAIN_WITH_SETUP(pictora, Setup)

#include "main.moc"
