// The window process's bound on the scene graph's texture atlas.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QtTest>

#include "Startup.h"

namespace {

// A plain 32 × 32 picture, small enough for any atlas.
class SquareProvider : public QQuickImageProvider
{
public:
    SquareProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        *size = image.size();
        return image;
    }
};

// Restores an environment variable as it was when the guard was made.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const char *name)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {}
    ~EnvironmentGuard()
    {
        if (m_was)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was;
    QByteArray m_value;
};

void setOrUnset(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// A window with one small image. Left alone, Qt sizes the atlas after the
// window: this one would get 2048 x 1024.
const char *const squareWindow = "import QtQuick\n"
                                 "Window {\n"
                                 "    visible: true; width: 1100; height: 700\n"
                                 "    Image { objectName: \"square\"; source: \"image://square/a\" }\n"
                                 "}\n";

} // namespace

class TestTextureAtlas : public QObject
{
    Q_OBJECT

private slots:
    // The atlas bound applies only where the environment says nothing.
    void textureAtlasBoundKeepsGivenSizes_data()
    {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("height");
        QTest::addColumn<QByteArray>("expectedWidth");
        QTest::addColumn<QByteArray>("expectedHeight");
        QTest::newRow("none given") << QByteArray() << QByteArray() << QByteArray("512") << QByteArray("512");
        QTest::newRow("both given") << QByteArray("2048") << QByteArray("256") << QByteArray("2048")
                                    << QByteArray("256");
        QTest::newRow("width given") << QByteArray("1024") << QByteArray() << QByteArray("1024") << QByteArray("512");
    }
    void textureAtlasBoundKeepsGivenSizes()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, height);
        QFETCH(QByteArray, expectedWidth);
        QFETCH(QByteArray, expectedHeight);
        const EnvironmentGuard widthGuard("QSG_ATLAS_WIDTH");
        const EnvironmentGuard heightGuard("QSG_ATLAS_HEIGHT");
        setOrUnset("QSG_ATLAS_WIDTH", width);
        setOrUnset("QSG_ATLAS_HEIGHT", height);
        limitTextureAtlas();
        QCOMPARE(qgetenv("QSG_ATLAS_WIDTH"), expectedWidth);
        QCOMPARE(qgetenv("QSG_ATLAS_HEIGHT"), expectedHeight);
    }

    // A small image drawn by a window lands in an atlas of the bounded
    // width, not one the size of the screen. The atlas is read from the
    // image's texture: its share of the atlas is its width over the atlas'.
    void windowDrawsIntoBoundedAtlas()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs a window drawn by the scene graph (xcb)");
        const EnvironmentGuard widthGuard("QSG_ATLAS_WIDTH");
        const EnvironmentGuard heightGuard("QSG_ATLAS_HEIGHT");
        qunsetenv("QSG_ATLAS_WIDTH");
        qunsetenv("QSG_ATLAS_HEIGHT");
        limitTextureAtlas();

        // Declared before the window's engine, so that they outlive it.
        QAtomicInt atlasWidth = 0;
        QAtomicInt inAtlas = -1;
        QQmlApplicationEngine engine;
        engine.addImageProvider(QStringLiteral("square"), new SquareProvider);
        engine.loadData(squareWindow);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        auto *image = window->findChild<QQuickItem *>(QStringLiteral("square"));
        QVERIFY(image);

        // The texture is read on the render thread, after a frame drew it.
        QObject::connect(
            window, &QQuickWindow::afterRendering, image,
            [&atlasWidth, &inAtlas, image] {
                if (inAtlas.loadAcquire() != -1)
                    return;
                QSGTextureProvider *provider = image->textureProvider();
                QSGTexture *texture = provider ? provider->texture() : nullptr;
                if (!texture || texture->textureSize().isEmpty())
                    return;
                const qreal share = texture->normalizedTextureSubRect().width();
                atlasWidth.storeRelease(share > 0 ? qRound(texture->textureSize().width() / share) : 0);
                inAtlas.storeRelease(texture->isAtlasTexture() ? 1 : 0);
            },
            Qt::DirectConnection);
        // Frames are asked for until one has drawn the image.
        QTRY_VERIFY2_WITH_TIMEOUT((window->update(), inAtlas.loadAcquire() != -1), "no frame drew the image", 20000);
        QVERIFY2(inAtlas.loadAcquire() == 1, "the 32 x 32 image was not put into the atlas");
        QCOMPARE(atlasWidth.loadAcquire(), 512);
    }
};

QTEST_MAIN(TestTextureAtlas)
#include "tst_textureatlas.moc"
