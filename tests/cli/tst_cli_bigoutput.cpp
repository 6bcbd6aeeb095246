// The command-line mode with outputs beyond what the engine takes: an image
// whose output would break the size limits, or need more memory than the
// budget, is refused on its own, with its name, and the batch goes on.

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include "CliTestSupport.h"

namespace {

// Runs with a limit on the process's data size (0: none), which lowers the
// engine's memory budget with it.
CliTest::Result runWithDataLimit(const QStringList &arguments, const QString &workDir, rlim_t dataLimit)
{
    return CliTest::run(arguments, workDir, 120000, CliTest::driverPath(),
                        dataLimit > 0 ? CliTest::resourceLimit(RLIMIT_DATA, dataLimit) : std::function<void()>());
}

} // namespace

class tst_CliBigOutput : public QObject
{
    Q_OBJECT

private slots:
    void refusedImageFailsAlone_data();
    void refusedImageFailsAlone();
};

void tst_CliBigOutput::refusedImageFailsAlone_data()
{
    QTest::addColumn<QSize>("bigSize");
    QTest::addColumn<QSize>("smallSize");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("dataLimitMiB");
    QTest::addColumn<QString>("reason");

    // The next image of the batch (sorted after "big") gets the same scale
    // and stays small.
    QTest::newRow("scale 6 beyond the largest height")
        << QSize(24, 6000) << QSize(16, 12) << QStringLiteral("6") << 0
        << QStringLiteral("The output of 144 x 36000 pixels is larger than the largest output of 32000 pixels a side");
    QTest::newRow("scale 6 beyond the largest side")
        << QSize(6000, 24) << QSize(64, 48) << QStringLiteral("6") << 0
        << QStringLiteral("The output of 36000 x 144 pixels is larger than the largest output of 32000 pixels a side");
    QTest::newRow("side below one pixel")
        << QSize(1000, 2) << QSize(64, 48) << QStringLiteral("0.2") << 0
        << QStringLiteral("The output of 200 x 0 pixels has a side shorter than one pixel");
    // A 5000 x 5000 photo at scale 6: 30000 x 30000 x 3 samples (beyond
    // 2^31) within the side limit, under a data-size limit whose budget
    // (three fifths of it) holds the workers' share and 1.35 GB besides:
    // refused before anything is allocated, while the 96 x 72 output of the
    // next image fits.
    const int workersMiB = 48 * QThread::idealThreadCount();
    QTest::newRow("beyond the memory budget") << QSize(5000, 5000) << QSize(16, 12) << QStringLiteral("6")
                                              << (workersMiB + 1290) * 10 / 6 << QStringLiteral("Out of memory");
}

void tst_CliBigOutput::refusedImageFailsAlone()
{
    QFETCH(QSize, bigSize);
    QFETCH(QSize, smallSize);
    QFETCH(QString, scale);
    QFETCH(int, dataLimitMiB);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A large image is plain, so that its file stays small.
    const QString bigPath = dir.filePath(QStringLiteral("in/big.png"));
    if (qint64(bigSize.width()) * bigSize.height() > 4'000'000) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
        QVERIFY(cv::imwrite(QFile::encodeName(bigPath).toStdString(),
                            cv::Mat(bigSize.height(), bigSize.width(), CV_8UC3, cv::Scalar(90, 120, 150))));
    } else {
        QVERIFY(CliTest::writePhoto(bigPath, bigSize.width(), bigSize.height(), 1));
    }
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/small.png")), smallSize.width(), smallSize.height(), 2));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    const CliTest::Result run = runWithDataLimit(
        {QStringLiteral("-f"), QStringLiteral("jpg"), QStringLiteral("-o"), QStringLiteral("out"),
         QStringLiteral("--upscale"), QStringLiteral("scale=") + scale, QStringLiteral("in/big.png"),
         QStringLiteral("in/small.png")},
        dir.path(), rlim_t(dataLimitMiB) << 20);

    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    // One message, naming the refused file and why.
    QVERIFY2(run.errors.size() == 1, qPrintable(run.errors.join(QLatin1Char('\n'))));
    QCOMPARE(run.errors.constFirst(), QStringLiteral("Could not process image 'in/big.png' Error: %1").arg(reason));
    QVERIFY(run.logHas(QStringLiteral("[CLI] Finished processing all images")));

    // The next image is written at its scale; nothing else is left behind:
    // no squeezed output of the refused image and no temporary file.
    QCOMPARE(CliTest::filesBelow(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("small.jpeg")});
    const cv::Mat written =
        cv::imread(QFile::encodeName(dir.filePath(QStringLiteral("out/small.jpeg"))).toStdString(), cv::IMREAD_UNCHANGED);
    QVERIFY(!written.empty());
    const double factor = scale.toDouble();
    QCOMPARE(QSize(written.cols, written.rows),
             QSize(qRound(smallSize.width() * factor), qRound(smallSize.height() * factor)));
}

QTEST_GUILESS_MAIN(tst_CliBigOutput)
#include "tst_cli_bigoutput.moc"
