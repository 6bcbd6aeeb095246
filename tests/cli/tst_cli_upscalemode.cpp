// The command-line mode sizes an upscale by the quantity "mode" names:
// "width" and "height" set the output side of every image of the batch,
// whatever "scale" and the other side hold, and "scale" sets the scale
// whatever the sides hold. An output beyond the size limits is refused for
// its image alone.

#include <QTemporaryDir>
#include <QtTest>

#include "CliTestSupport.h"

class tst_CliUpscaleMode : public QObject
{
    Q_OBJECT

private slots:
    void sizeFollowsTheMode_data();
    void sizeFollowsTheMode();
};

void tst_CliUpscaleMode::sizeFollowsTheMode_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QSize>("sizeA");
    QTest::addColumn<QSize>("expectedA");   // invalid: refused
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QSize>("expectedB");   // b.png is 40 x 40

    const QSize a(64, 48);
    QTest::newRow("width alone") << QStringList {"mode=width", "width=100"} << a << QSize(100, 75) << QString()
                                 << QSize(100, 100);
    QTest::newRow("width against scale and height")
        << QStringList {"mode=width", "width=100", "scale=3", "height=500"} << a << QSize(100, 75) << QString()
        << QSize(100, 100);
    QTest::newRow("height alone") << QStringList {"mode=height", "height=72"} << a << QSize(96, 72) << QString()
                                  << QSize(72, 72);
    QTest::newRow("height against scale and width")
        << QStringList {"mode=height", "height=72", "scale=4", "width=700"} << a << QSize(96, 72) << QString()
        << QSize(72, 72);
    QTest::newRow("scale against width and height")
        << QStringList {"mode=scale", "scale=1.5", "width=100", "height=72"} << a << QSize(96, 72) << QString()
        << QSize(60, 60);
    // 400 x 10 at height 1000 is 40000 pixels wide: refused, never squeezed;
    // the next image still gets its height.
    QTest::newRow("height beyond the largest side")
        << QStringList {"mode=height", "height=1000", "scale=1"} << QSize(400, 10) << QSize()
        << QStringLiteral("The output of 40000 x 1000 pixels is larger than the largest output of 32000 pixels a side")
        << QSize(1000, 1000);
}

void tst_CliUpscaleMode::sizeFollowsTheMode()
{
    QFETCH(QStringList, settings);
    QFETCH(QSize, sizeA);
    QFETCH(QSize, expectedA);
    QFETCH(QString, reason);
    QFETCH(QSize, expectedB);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/a.png")), sizeA.width(), sizeA.height(), 1));
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/b.png")), 40, 40, 2));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    const CliTest::Result run = CliTest::run(QStringList {QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"),
                                                          QStringLiteral("out"), QStringLiteral("--upscale")}
                                                 + settings + QStringList {QStringLiteral("in/a.png"), QStringLiteral("in/b.png")},
                                             dir.path());
    QVERIFY2(!run.crashed, qPrintable(run.err));

    const auto sizeOf = [&](const QString &name) {
        const cv::Mat m = cv::imread(QFile::encodeName(dir.filePath(QStringLiteral("out/") + name)).toStdString(),
                                     cv::IMREAD_UNCHANGED);
        return m.empty() ? QSize() : QSize(m.cols, m.rows);
    };
    QStringList written {QStringLiteral("b.png")};
    if (expectedA.isValid()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        written.prepend(QStringLiteral("a.png"));
        QCOMPARE(sizeOf(QStringLiteral("a.png")), expectedA);
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.size() == 1, qPrintable(run.errors.join(QLatin1Char('\n'))));
        QCOMPARE(run.errors.constFirst(), QStringLiteral("Could not process image 'in/a.png' Error: %1").arg(reason));
    }
    // The other image of the batch is written at its own size, and no
    // temporary file is left beside the outputs.
    QCOMPARE(CliTest::filesBelow(dir.filePath(QStringLiteral("out"))), written);
    QCOMPARE(sizeOf(QStringLiteral("b.png")), expectedB);
}

QTEST_GUILESS_MAIN(tst_CliUpscaleMode)
#include "tst_cli_upscalemode.moc"
