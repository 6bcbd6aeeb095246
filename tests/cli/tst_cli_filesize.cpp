// The command-line mode under a limit on the size of the files it may write:
// the image whose output crosses the limit fails on its own, with its name,
// and the batch goes on.

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include "CliTestSupport.h"

namespace {

CliTest::Result runLimited(const QStringList &arguments, const QString &workDir, rlim_t fileSizeLimit)
{
    return CliTest::run(arguments, workDir, 120000, CliTest::driverPath(),
                        CliTest::resourceLimit(RLIMIT_FSIZE, fileSizeLimit));
}

} // namespace

class tst_CliFileSize : public QObject
{
    Q_OBJECT

private slots:
    void oversizedImageFailsAlone_data();
    void oversizedImageFailsAlone();
};

void tst_CliFileSize::oversizedImageFailsAlone_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("limitKiB");

    // Through the checked output file (JPEG, PNG) and through libtiff, which
    // writes its file itself. Each limit leaves room for the small image
    // (both images are enlarged on the way) and is far below the large one.
    QTest::newRow("jpeg") << QStringLiteral("jpg") << QStringLiteral("jpeg") << 128;
    QTest::newRow("png") << QStringLiteral("png") << QStringLiteral("png") << 1024;
    QTest::newRow("tiff") << QStringLiteral("tiff") << QStringLiteral("tiff") << 1024;
}

void tst_CliFileSize::oversizedImageFailsAlone()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(int, limitKiB);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/big.png")), 1600, 1200, 1));
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/small.png")), 64, 48, 2));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    const CliTest::Result run =
        runLimited({QStringLiteral("-f"), format, QStringLiteral("-o"), QStringLiteral("out"),
                    QStringLiteral("in/big.png"), QStringLiteral("in/small.png")},
                   dir.path(), rlim_t(limitKiB) * 1024);

    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    // One message, naming the file that could not be written.
    const QString big = QStringLiteral("out/big.") + extension;
    QVERIFY2(run.errors.size() == 1, qPrintable(run.errors.join(QLatin1Char('\n'))));
    QCOMPARE(run.errors.constFirst(),
             QStringLiteral("Could not save file '%1' Error: The file is too large for the disk.").arg(big));
    QVERIFY(run.logHas(QStringLiteral("[CLI] Finished processing all images")));

    // The other image is written whole; nothing else is left behind, no
    // partial output and no temporary file.
    const QString small = QStringLiteral("small.") + extension;
    QCOMPARE(CliTest::filesBelow(dir.filePath(QStringLiteral("out"))), QStringList{small});
    const cv::Mat written = cv::imread(QFile::encodeName(dir.filePath(QStringLiteral("out/") + small)).toStdString(),
                                       cv::IMREAD_UNCHANGED);
    QVERIFY(!written.empty());
    QCOMPARE(written.cols * 48, written.rows * 64);
}

QTEST_GUILESS_MAIN(tst_CliFileSize)
#include "tst_cli_filesize.moc"
