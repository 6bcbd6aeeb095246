// Qt Quick Test runner for the application module's elements.
//
// Both modules are linked statically; the engine finds the library under
// ":/BrisaUI" and the application module at the resource root.
// Every engine also gets the harness objects of Harness.qml as context
// properties, named after their objectName, so components that reach for
// window-level ids (as they would inside the main window) find them.

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QColor>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "ImageData.h"
#include "QmlRegistration.h"
#include "QmlStandIns.h"
#include "TestImages.h"

#include <opencv2/imgproc.hpp>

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
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/BrisaUI"));
        engine->addImportPath(QStringLiteral(":/"));
        engine->rootContext()->setContextProperty(QStringLiteral("urlRecorder"), &m_urls);
        engine->rootContext()->setContextProperty(QStringLiteral("testImages"), &m_images);

        addQmlStandIns(*engine, QUrl(QStringLiteral("qrc:/harness/Harness.qml")));
    }

private:
    UrlRecorder m_urls;
    TestImageFactory m_images;
};

QUICK_TEST_MAIN_WITH_SETUP(pictora, Setup)

#include "main.moc"
