// Enhancement values outside their ranges, through the running program: a
// value on the command line is refused before any image is read, and a
// stored preference outside its range gives way to its default.

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include "CliTestSupport.h"

namespace {

// The size of an image file, or an empty size.
QSize imageSize(const QString &path)
{
    const cv::Mat image = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    return image.empty() ? QSize() : QSize(image.cols, image.rows);
}

} // namespace

class tst_CliRanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void boundariesTaken_data();
    void boundariesTaken();
    void storedValuesOutOfRange();

private:
    QTemporaryDir m_dir;
    QHash<QString, CliTest::Result> m_results;
};

void tst_CliRanges::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("in/a.png")), 50, 40, 1));
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("in/b.png")), 50, 40, 2));
}

void tst_CliRanges::refused_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("expected");   // the second line of the refusal

    const QString scale = QStringLiteral("Expected scale to be a number from 0.2 to 6");
    QTest::newRow("scale 1e9") << QStringList{"--upscale", "scale=1e9"} << scale;
    QTest::newRow("scale -3") << QStringList{"--upscale", "scale=-3"} << scale;
    QTest::newRow("scale 0") << QStringList{"--upscale", "scale=0"} << scale;
    QTest::newRow("scale nan") << QStringList{"--upscale", "scale=nan"} << scale;
    QTest::newRow("width beyond the largest image")
        << QStringList{"--upscaling", "mode=width", "width=40000"}
        << QStringLiteral("Expected width to be a number from 1 to 32000");
    QTest::newRow("sharpen strength text") << QStringList{"--sharpen", "strength=max"}
                                           << QStringLiteral("Expected strength to be a number from 0 to 1");
    QTest::newRow("unknown model")
        << QStringList{"--raw", "model=Bogus"}
        << QStringLiteral("Expected model to be one of: RAW Native, RAW Standard, or Linear RAW");
}

void tst_CliRanges::refused()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);

    // Two images and an output folder: nothing is read and nothing written.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    const QStringList arguments = QStringList{"-o", out, m_dir.filePath("in/a.png")} + settings
                                  + QStringList{m_dir.filePath("in/b.png")};
    const CliTest::Result result = CliTest::run(arguments, work.path());
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 253);
    QCOMPARE(result.errors,
             (QStringList{QStringLiteral("[CLI] Invalid setting given for %1: %2").arg(settings.first(), settings.last()),
                          expected}));
    QCOMPARE(result.out, QString());
    QVERIFY2(result.log.filter(QStringLiteral("Loading file")).isEmpty(), qPrintable(result.err));
    QCOMPARE(CliTest::filesBelow(out), QStringList());
    QCOMPARE(CliTest::filesBelow(m_dir.filePath(QStringLiteral("in"))), (QStringList{"a.png", "b.png"}));
}

void tst_CliRanges::boundariesTaken_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest scale") << "0.2" << QSize(10, 8);
    QTest::newRow("largest scale") << "6" << QSize(300, 240);
}

void tst_CliRanges::boundariesTaken()
{
    QFETCH(QString, scale);
    QFETCH(QSize, size);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    const CliTest::Result result =
        CliTest::run({"-o", out, "--upscale", "model=Standard V2", "scale=" + scale,
                      m_dir.filePath("in/a.png"), m_dir.filePath("in/b.png")},
                     work.path());
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(CliTest::filesBelow(out), (QStringList{"a.png", "b.png"}));
    QCOMPARE(imageSize(out + QStringLiteral("/a.png")), size);
    QCOMPARE(imageSize(out + QStringLiteral("/b.png")), size);
}

void tst_CliRanges::storedValuesOutOfRange()
{
    // Preferences the window would never store, in a settings store of the
    // run's own.
    QTemporaryDir store;
    QVERIFY(store.isValid());
    {
        QSettings settings(store.filePath(QStringLiteral("VorneLabs/Vorne Didiv Zidi.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("autopilotUpscalingType"), QStringLiteral("scale"));
        settings.setValue(QStringLiteral("autopilotUpscalingFactor"), QStringLiteral("1e9"));
        settings.setValue(QStringLiteral("autopilotTemperatureValue"), 500);
        settings.setValue(QStringLiteral("autopilotNonRAWExposureStrength"), -3000);
        settings.setValue(QStringLiteral("autopilotManualFaceStrength"), QStringLiteral("strong"));
        settings.setValue(QStringLiteral("autopilotResolutionUnit"), 0);
        settings.setValue(QStringLiteral("autopilotDefaultResolution"), QStringLiteral("nan"));
        settings.setValue(QStringLiteral("autopilotDenoiseRawStrength"), 5);
        // In range: kept.
        settings.setValue(QStringLiteral("autopilotOpacityValue"), 60);
        settings.setValue(QStringLiteral("autopilotRAWExposureStrength"), -25);
    }

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), store.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work.path());
    process.start(CliTest::driverPath(),
                  {"--cli", "-o", out, m_dir.filePath("in/a.png"), m_dir.filePath("in/b.png")});
    const bool finished = process.waitForFinished(120000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    const CliTest::Result result = CliTest::collect(process, !finished);
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);

    // One warning for each value left out, naming the key, the value and the default.
    QStringList warnings;
    for (const QString &line : result.log.filter(QStringLiteral("Ignoring the stored setting")))
        warnings.append(line.trimmed());
    const QStringList expected{
        "[CLI] Ignoring the stored setting autopilotManualFaceStrength = strong: expected a whole number from 1 to "
        "100; using the default 80",
        "[CLI] Ignoring the stored setting autopilotUpscalingFactor = 1e9: expected a number from 0.2 to 32000; "
        "using the default 2",
        "[CLI] Ignoring the stored setting autopilotResolutionUnit = 0: expected a whole number from 1 to 3; using "
        "the default 1",
        "[CLI] Ignoring the stored setting autopilotDefaultResolution = nan: expected a number from 1 to "
        "3.402823466e+38; using the default -1",
        "[CLI] Ignoring the stored setting autopilotDenoiseRawStrength = 5: expected a whole number from 0 to 4; "
        "using the default 3",
        "[CLI] Ignoring the stored setting autopilotNonRAWExposureStrength = -3000: expected a whole number from "
        "-25 to 75; using the default 25",
        "[CLI] Ignoring the stored setting autopilotTemperatureValue = 500: expected a whole number from 1 to 100; "
        "using the default 50",
    };
    QCOMPARE(warnings, expected);

    // The defaults are used, the values in range kept.
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    for (const char *line : {"  Face Strength: 80", "  Auto Upscaling Type: scale", "  Auto Upscaling Factor: 2",
                             "  Resolution Unit: 1", "  Resolution: -1", "  Denoise (RAW) Strength: 3",
                             "  Adjust Lighting Strength: 25", "  Adjust Lighting RAW Strength: -25",
                             "  Balance Color Temperature: 50", "  Balance Color Opacity: 60"}) {
        QVERIFY2(lines.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + u'\n' + result.out));
    }

    // Both images are written, upscaled by the default factor, and no
    // temporary file is left beside them.
    QCOMPARE(CliTest::filesBelow(out), (QStringList{"a.png", "b.png"}));
    QCOMPARE(imageSize(out + QStringLiteral("/a.png")), QSize(100, 80));
    QCOMPARE(imageSize(out + QStringLiteral("/b.png")), QSize(100, 80));
}

QTEST_GUILESS_MAIN(tst_CliRanges)
#include "tst_cli_ranges.moc"
