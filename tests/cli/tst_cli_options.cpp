// Options of the command-line mode: every option and alias, the refusals
// with their exact texts and streams, the exit codes, the summary, the help
// and the enhancement settings given on the command line.

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "CliTestSupport.h"

class tst_CliOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void refused_data();
    void refused();
    void accepted_data();
    void accepted();
    void summaryWithEmptyStore();
    void summaryFromStore();
    void help_data();
    void help();
    void enhancementSettings_data();
    void enhancementSettings();
    void consoleDetail();

private:
    QStringList expand(const QStringList &arguments) const;
    // Runs the command lines of a data table side by side; each row then
    // reads its own result.
    void runRows(const QList<QPair<QString, QStringList>> &rows);
    const CliTest::Result &rowResult() const;
    QTestData &row(const char *tag, const QStringList &arguments);
    QList<QPair<QString, QStringList>> m_rows;

    QTemporaryDir m_dir;
    QHash<QString, CliTest::Result> m_results;
};

void tst_CliOptions::runRows(const QList<QPair<QString, QStringList>> &rows)
{
    QList<QPair<QString, QStringList>> expanded;
    for (const auto &row : rows)
        expanded.append({row.first, expand(row.second)});
    m_results = CliTest::runMany(expanded, m_dir.path());
}

QTestData &tst_CliOptions::row(const char *tag, const QStringList &arguments)
{
    m_rows.append({QString::fromLatin1(tag), arguments});
    return QTest::newRow(tag) << arguments;
}

const CliTest::Result &tst_CliOptions::rowResult() const
{
    static const CliTest::Result none;
    const auto it = m_results.constFind(QString::fromLatin1(QTest::currentDataTag()));
    return it == m_results.cend() ? none : *it;
}

QStringList tst_CliOptions::expand(const QStringList &arguments) const
{
    QStringList expanded;
    for (const QString &arg : arguments)
        expanded.append(QString(arg).replace(QLatin1String("%dir%"), m_dir.path()));
    return expanded;
}

void tst_CliOptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("tiny.jpg")), 48, 32, 1));
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("other.png")), 48, 32, 2));
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("k=v.jpg")), 48, 32, 3));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("existing"))));
    QFile file(m_dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
}

void tst_CliOptions::init()
{
    QFile::remove(CliTest::settingsFile());
}

void tst_CliOptions::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errors");

    const QString tiny = QStringLiteral("%dir%/tiny.jpg");
    const QString expectedFormats = QStringLiteral("Expected one of \"none\", \"lzw\", or \"zip\"");

    row("dash alone", QStringList{"-", tiny}) << 253 << QStringList{"Unknown argument: -"};
    row("double dash alone", QStringList{"--", tiny}) << 253 << QStringList{"Unknown argument: --"};
    row("colour is no word", QStringList{"--colour", tiny}) << 253
                                       << QStringList{"Unknown argument: --colour"};
    row("unknown after valid", QStringList{"--png", "--bogus", tiny}) << 253
                                         << QStringList{"Unknown argument: --bogus"};
    row("refusal stops parsing", QStringList{"--bogus", "--other", "missing.jpg"}) << 253
                                           << QStringList{"Unknown argument: --bogus"};
    row("quality out of range", QStringList{"-q", "101", tiny}) << 253
                                          << QStringList{"[CLI] Invalid JPEG quality given",
                                                         "Expected number from 0 to 100, but got 101"};
    row("quality negative", QStringList{"--quality", "-1", tiny}) << 253
                                      << QStringList{"[CLI] Invalid JPEG quality given",
                                                     "Expected number from 0 to 100, but got -1"};
    row("quality not a number", QStringList{"--quality", "high", tiny}) << 253
                                          << QStringList{"[CLI] Invalid JPEG quality given: high",
                                                         "Expected number from 0 to 100"};
    row("quality beyond 32 bits", QStringList{"-q", "4294967297", tiny}) << 253
                                            << QStringList{"[CLI] Invalid JPEG quality given: 4294967297",
                                                           "Expected number from 0 to 100"};
    row("compression out of range", QStringList{"-c", "11", tiny}) << 253
                                              << QStringList{"[CLI] Invalid PNG compression given",
                                                             "Expected number from 0 to 10, but got 11"};
    row("compression not a number", QStringList{"--compression", "max", tiny}) << 253
                                              << QStringList{"[CLI] Invalid PNG compression given: max",
                                                             "Expected number from 0 to 10"};
    row("bit depth 12", QStringList{"-d", "12", tiny}) << 253
                                  << QStringList{"Invalid bit depth given", "Expected either 8 or 16, but got 12"};
    row("bit depth word", QStringList{"--bit-depth", "eight", tiny}) << 253
                                    << QStringList{"Invalid bit depth given: eight", "Expected either 8 or 16."};
    row("tiff compression", QStringList{"-tc", "GZIP", tiny}) << 253
                                      << QStringList{"Invalid TIFF compression given: gzip", expectedFormats};
    row("format", QStringList{"-f", "GIF", tiny}) << 253
                            << QStringList{"Invalid file format specified:gifExpected one of: jpg, jpeg, png, tif, "
                                           "tiff, dng, or preserve."};
    row("output is a file", QStringList{"-o", "%dir%/plain.txt", tiny}) << 253
                                      << QStringList{"Invalid output path: %dir%/plain.txt"};
    row("output below a file", QStringList{"--output", "%dir%/plain.txt/sub", tiny}) << 253
                                         << QStringList{"Invalid output path: %dir%/plain.txt/sub"};
    row("quality without value", QStringList{tiny, "-q"}) << 253
                                           << QStringList{"Missing value for option: -q"};
    row("output without value", QStringList{tiny, "--OUTPUT"}) << 253
                                          << QStringList{"Missing value for option: --OUTPUT"};
    row("format without value", QStringList{tiny, "-f"}) << 253
                                          << QStringList{"Missing value for option: -f"};
    row("missing path", QStringList{tiny, "%dir%/other.png", "missing.jpg"}) << 255
                                  << QStringList{"[CLI] Invalid file or directory path:missing.jpg",
                                                 "No valid image files passed"};
    row("no input", QStringList{"--png"}) << 255 << QStringList{"No valid image files passed"};
    row("two equals signs end the settings", QStringList{"--upscale", "a=b=c", tiny}) << 255
                                                       << QStringList{"[CLI] Invalid file or directory path:a=b=c",
                                                                      "No valid image files passed"};
    runRows(std::exchange(m_rows, {}));
}

void tst_CliOptions::refused()
{
    QFETCH(int, exitCode);
    QFETCH(QStringList, errors);

    const CliTest::Result &result = rowResult();
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errors == expand(errors), qPrintable(result.err));
    // Nothing was loaded: no summary.
    QCOMPARE(result.out, QString());
    if (QByteArray(QTest::currentDataTag()) == "format")
        QVERIFY2(result.err.endsWith(errors.constFirst()), "the format error has no line break");
}

void tst_CliOptions::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList formatLines{"  Jpeg quality: ", "  Png compression level: ", "  Tiff compression: ",
                                  "  Tiff bit depth: "};
    row("logging options", QStringList{"--log", "-v", "--verbose", "--CLI"})
                                     << QStringList{"  Output Format: Preserve"} << QStringList{};
    row("--PNG", QStringList{"--PNG"})
                           << QStringList{"  Output Format: PNG", "  Png compression level: 2"}
                           << QStringList{"  Jpeg quality: ", "  Tiff bit depth: "};
    row("-jpg", QStringList{"-jpg"}) << QStringList{"  Output Format: JPEG", "  Jpeg quality: 95"}
                          << QStringList{"  Png compression level: ", "  Tiff compression: "};
    row("--jpeg", QStringList{"--jpeg"}) << QStringList{"  Output Format: JPEG"} << QStringList{};
    row("--tif", QStringList{"--tif"})
                           << QStringList{"  Output Format: TIFF", "  Tiff compression: none", "  Tiff bit depth: 16"}
                           << QStringList{"  Jpeg quality: "};
    row("--tiff", QStringList{"--tiff"}) << QStringList{"  Output Format: TIFF"} << QStringList{};
    row("--dng", QStringList{"--dng"}) << QStringList{"  Output Format: DNG"} << formatLines;
    row("--preserve after png", QStringList{"--png", "--preserve"})
                                          << QStringList{"  Output Format: Preserve"} + formatLines.mid(0, 1)
                                          << QStringList{};
    row("-f JPG", QStringList{"-f", "JPG"}) << QStringList{"  Output Format: JPEG"} << QStringList{};
    row("--format tiff", QStringList{"--format", "tiff"}) << QStringList{"  Output Format: TIFF"}
                                   << QStringList{};
    row("--FORMAT dng", QStringList{"--FORMAT", "dng"}) << QStringList{"  Output Format: DNG"}
                                  << QStringList{};
    row("-f preserve", QStringList{"-f", "Preserve"}) << QStringList{"  Output Format: Preserve"}
                                 << QStringList{};
    row("-q 0", QStringList{"-q", "0"}) << QStringList{"  Jpeg quality: 0"} << QStringList{};
    row("--quality 100", QStringList{"--quality", "100"}) << QStringList{"  Jpeg quality: 100"}
                                   << QStringList{};
    row("-c 0", QStringList{"-c", "0"}) << QStringList{"  Png compression level: 0"} << QStringList{};
    row("--compression 10", QStringList{"--compression", "10"})
                                      << QStringList{"  Png compression level: 10"} << QStringList{};
    row("-d 8", QStringList{"-d", "8"}) << QStringList{"  Tiff bit depth: 8"} << QStringList{};
    row("--bit-depth 16", QStringList{"--bit-depth", "16"}) << QStringList{"  Tiff bit depth: 16"}
                                    << QStringList{};
    // The summary reports the value given; the switch to zip happens at the first TIFF write.
    row("-tc LZW", QStringList{"-tc", "LZW"}) << QStringList{"  Tiff compression: lzw"}
                             << QStringList{};
    row("--tiff-compression zip", QStringList{"--tiff-compression", "zip"})
                                            << QStringList{"  Tiff compression: zip"} << QStringList{};
    row("--overwrite", QStringList{"--overwrite"}) << QStringList{"  Overwrite Files: 1"}
                                 << QStringList{};
    row("-r", QStringList{"-r"}) << QStringList{"  Recurse Directories: 1", "  Overwrite Files: 0"}
                        << QStringList{};
    row("--recursive", QStringList{"--recursive"}) << QStringList{"  Recurse Directories: 1"}
                                 << QStringList{};
    row("-O existing folder", QStringList{"-O", "%dir%/existing"})
                                        << QStringList{"  Output Folder: %dir%/existing"}
                                        << QStringList{};
    row("--o new nested folder", QStringList{"--o", "%dir%/made/by/option"})
                                           << QStringList{"  Output Folder: %dir%/made/by/option"}
                                           << QStringList{};
    row("--SHOWSETTINGS", QStringList{"--SHOWSETTINGS"})
                                    << QStringList{"Final Settings for %dir%/tiny.jpg:"} << QStringList{};
    row("-showsettings", QStringList{"-showsettings"})
                                   << QStringList{"Final Settings for %dir%/tiny.jpg:"} << QStringList{};
    row("--override", QStringList{"--override"}) << QStringList{"Overwriting Vureruviz values"}
                                << QStringList{};
    row("file and folder", QStringList{"%dir%"}) << QStringList{"  Input File Count: 3"}
                                     << QStringList{};
    row("folder named twice, file again", QStringList{"%dir%", "%dir%/", "%dir%/other.png"})
                                                    << QStringList{"  Input File Count: 3"} << QStringList{};

    for (auto &[tag, arguments] : m_rows) {
        arguments.append(QStringLiteral("--skipProcessing"));
        if (!arguments.contains(QStringLiteral("%dir%")))
            arguments.append(QStringLiteral("%dir%/tiny.jpg"));
    }
    runRows(std::exchange(m_rows, {}));
}

void tst_CliOptions::accepted()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const CliTest::Result &result = rowResult();
    QVERIFY(!result.crashed);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.err));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    for (const QString &line : expand(present)) {
        const bool found = line.endsWith(QLatin1Char(' ')) ? result.out.contains(line) : lines.contains(line);
        QVERIFY2(found, qPrintable(QStringLiteral("missing line: ") + line + QStringLiteral("\n") + result.out));
    }
    for (const QString &line : absent)
        QVERIFY2(!result.out.contains(line), qPrintable(QStringLiteral("unexpected line: ") + line));
    if (QByteArray(QTest::currentDataTag()).startsWith("--o new"))
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("made/by/option"))).isDir());
    // Nothing is written with --skipProcessing.
    QCOMPARE(CliTest::filesBelow(m_dir.path()).filter(QRegularExpression(QStringLiteral("-\\d+\\."))),
             QStringList());
}

void tst_CliOptions::summaryWithEmptyStore()
{
    const CliTest::Result result =
        CliTest::run({QStringLiteral("--skipProcessing"), QStringLiteral("tiny.jpg"), QStringLiteral("other.png")},
                     m_dir.path());
    QCOMPARE(result.exitCode, 0);
    const QString expected = QStringLiteral(
        "Change the following settings within the preferences panel in the app\n"
        "Application settings: \n"
        "  Overwrite Files: 0\n"
        "  Recurse Directories: 0\n"
        "  Input File Count: 2\n"
        "  Output Folder: Source folder\n"
        "  Output Format: Preserve\n"
        "  Jpeg quality: 95\n"
        "  Png compression level: 2\n"
        "  Tiff compression: none\n"
        "  Tiff bit depth: 16\n"
        "Vureruviz settings:\n"
        "  Auto apply filters: true (Forced)\n"
        "  Face Detection: subject\n"
        "  Face Strength: 80\n"
        "  Face Parts: hair,necks\n"
        "  Sharpen Model: Auto\n"
        "  Sharpen Levels: medium,high\n"
        "  Upscaling Model: Auto\n"
        "  Auto Upscaling Type: auto\n"
        "  Auto Upscaling Factor: 2\n"
        "  Upscaling Denoise Strength: 3\n"
        "  Upscaling Deblur Strength: 3\n"
        "  Resolution Unit: 1\n"
        "  Resolution: -1\n"
        "  Denoise (non-RAW) Model: Auto\n"
        "  Denoise (non-RAW) Levels: medium,high,severe\n"
        "  Denoise (RAW) Model: Auto\n"
        "  Denoise (RAW) Levels: medium,high,severe\n"
        "  Denoise (RAW) Strength: 3\n"
        "  Denoise vs Sharpen: auto\n"
        "  Adjust Lighting Strength: 25\n"
        "  Adjust Lighting RAW Strength: 8\n"
        "  Balance Color Temperature: 50\n"
        "  Balance Color Opacity: 100\n"
        "  Default Subject Type: Subject\n");
    QCOMPARE(result.out, expected);
    // The images are taken in sorted order and each is analysed.
    QVERIFY(result.logHas(QStringLiteral("[CLI] Processing file 1 / 2")));
    QVERIFY(result.logHas(QStringLiteral("[CLI] Loading file: \"other.png\"")));
    QVERIFY(result.logHas(QStringLiteral("[CLI] Loading file: \"tiny.jpg\"")));
    QVERIFY(result.log.indexOf(QRegularExpression(QStringLiteral("\\[CLI\\] Loading file: \"other.png\".*")))
            < result.log.indexOf(QRegularExpression(QStringLiteral("\\[CLI\\] Loading file: \"tiny.jpg\".*"))));
    QVERIFY(result.logHas(QStringLiteral("[CLI] 2 images saved")));
    QVERIFY(result.logHas(QStringLiteral("[CLI] Finished processing all images")));
}

void tst_CliOptions::summaryFromStore()
{
    {
        // The store the window's preferences write (and nothing under the
        // organisation name of the application object).
        QSettings settings(CliTest::settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("autopilotFaceDetectOption"), QStringLiteral("all"));
        settings.setValue(QStringLiteral("faceParts"), QStringList{QStringLiteral("hair")});
        settings.setValue(QStringLiteral("autopilotSharpenBlurs"),
                          QStringList{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")});
        settings.setValue(QStringLiteral("autopilotUpscalingFactor"), 2.5);
        settings.setValue(QStringLiteral("autopilotDefaultResolution"), 300);
        settings.setValue(QStringLiteral("autopilotNonRAWExposureStrength"), 40);
        settings.setValue(QStringLiteral("autopilotSubjectType"), QStringLiteral("Animal"));
        settings.setValue(QStringLiteral("allowEventTracking"), false);
    }
    const CliTest::Result result =
        CliTest::run({QStringLiteral("--skipProcessing"), QStringLiteral("tiny.jpg")}, m_dir.path());
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    for (const char *line : {"  Face Detection: all", "  Face Parts: hair", "  Sharpen Levels: low,medium,high",
                             "  Auto Upscaling Factor: 2.5", "  Resolution: 300", "  Adjust Lighting Strength: 40",
                             "  Default Subject Type: Animal", "  Face Strength: 80"}) {
        QVERIFY2(lines.contains(QLatin1String(line)), line);
    }
}

void tst_CliOptions::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    row("--help", QStringList{"--help"});
    row("-h", QStringList{"-h"});
    row("-H after options", QStringList{"--png", "-H"});
    row("--HELP with a bad option", QStringList{"--bogus", "--HELP"});
    runRows(std::exchange(m_rows, {}));
}

void tst_CliOptions::help()
{
    const CliTest::Result &result = rowResult();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QStringList());
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.constFirst(), QStringLiteral("Options:"));
    QCOMPARE(lines.size(), 37); // 36 lines, each ended by a line break
    QCOMPARE(lines.at(13),
             QStringLiteral("    --tiff-compression: -tc: TIFF compression format. Must be \"none\", \"lzw\", or \"zip\"."));
    QCOMPARE(lines.at(30), QString());
    QCOMPARE(lines.mid(31, 5), (QStringList{"Return values:", "    0 - Success", "    1 - Some files could not be processed.",
                                            "    -1 (255) - No valid files passed.",
                                            "    -3 (253) - An invalid argument was found."}));
}

void tst_CliOptions::enhancementSettings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("overwriting");

    row("noise", QStringList{"--noise", "strength=5"})
                           << QStringList{"Overwriting Denoise enabled to true", "Overwriting Denoise strength to 5"};
    row("denoise", QStringList{"--denoise"}) << QStringList{"Overwriting Denoise enabled to true"};
    row("rawnoise is Denoise", QStringList{"--rawnoise"})
                                         << QStringList{"Overwriting Denoise enabled to true"};
    row("raw", QStringList{"--RAW"}) << QStringList{"Overwriting RAW enabled to true"};
    row("lighting", QStringList{"--lighting"})
                              << QStringList{"Overwriting Exposure Adjust enabled to true"};
    row("color", QStringList{"-color"}) << QStringList{"Overwriting White Balance Adjust enabled to true"};
    row("face", QStringList{"--face"}) << QStringList{"Overwriting Face Recovery enabled to true"};
    row("upscaling", QStringList{"--upscaling", "scale=4"})
                               << QStringList{"Overwriting Enhance enabled to true", "Overwriting Enhance scale to 4"};
    row("same key twice: newest first", QStringList{"--sharpen", "a=1", "a=2"})
                                                  << QStringList{"Overwriting Sharpen enabled to true",
                                                                 "Overwriting Sharpen a to 2",
                                                                 "Overwriting Sharpen a to 1"};
    row("categories in word order", QStringList{"--upscale", "scale=2", "--sharpen", "--color", "x=1"})
        << QStringList{"Overwriting White Balance Adjust enabled to true", "Overwriting White Balance Adjust x to 1",
                       "Overwriting Sharpen enabled to true", "Overwriting Enhance enabled to true",
                       "Overwriting Enhance scale to 2"};
    row("word named twice", QStringList{"--noise", "a=1", "--denoise", "b=2"})
                                      << QStringList{"Overwriting Denoise enabled to true",
                                                     "Overwriting Denoise b to 2",
                                                     "Overwriting Denoise enabled to true",
                                                     "Overwriting Denoise a to 1"};
    row("model", QStringList{"--sharpen", "model=Sharpen Strong"})
                           << QStringList{"Overwriting Sharpen enabled to true",
                                          "Overwriting Sharpen model to Sharpen Strong"};
    row("file with one equals sign is a setting", QStringList{"--sharpen", "k=v.jpg"})
        << QStringList{"Overwriting Sharpen enabled to true", "Overwriting Sharpen k to v.jpg"};
    row("empty side ignored", QStringList{"--upscale", "scale=", "=4"})
                                        << QStringList{"Overwriting Enhance enabled to true"};

    for (auto &[tag, arguments] : m_rows)
        arguments += QStringList{"--skipProcessing", "--showSettings", "tiny.jpg"};
    runRows(std::exchange(m_rows, {}));
}

void tst_CliOptions::enhancementSettings()
{
    QFETCH(QStringList, overwriting);

    const CliTest::Result &result = rowResult();
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QLatin1String("  Input File Count: 1\n")), "settings are not opened as images");
    const QStringList lines = result.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Overwriting ")));
    QCOMPARE(lines, overwriting);

    // The settings reach the image's controls: the last value applied wins.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const qsizetype json = result.out.indexOf(QLatin1String("Final Settings for tiny.jpg:\n"));
    QVERIFY(json >= 0);
    const QJsonObject controls =
        QJsonDocument::fromJson(result.out.mid(json).section(QLatin1Char('\n'), 1).toUtf8()).object();
    QVERIFY(!controls.isEmpty());
    if (tag == QLatin1String("upscaling")) {
        const QJsonObject enhance = controls.value(QLatin1String("Enhance")).toObject();
        QCOMPARE(enhance.value(QLatin1String("enabled")).toBool(), true);
        QCOMPARE(enhance.value(QLatin1String("params")).toObject().value(QLatin1String("scale")).toString(),
                 QStringLiteral("4"));
    } else if (tag == QLatin1String("same key twice: newest first")) {
        QCOMPARE(controls.value(QLatin1String("Sharpen")).toObject().value(QLatin1String("params")).toObject()
                     .value(QLatin1String("a")).toString(),
                 QStringLiteral("1"));
    } else if (tag == QLatin1String("model")) {
        QCOMPARE(controls.value(QLatin1String("Sharpen")).toObject().value(QLatin1String("model")).toString(),
                 QStringLiteral("Sharpen Strong"));
    } else if (tag == QLatin1String("empty side ignored")) {
        QCOMPARE(result.errors, (QStringList{"Ignoring setting without value: scale=",
                                             "Ignoring setting without value: =4"}));
    }
    if (tag != QLatin1String("empty side ignored"))
        QCOMPARE(result.errors, QStringList());
}

void tst_CliOptions::consoleDetail()
{
    // Standard error shows the progress lines; -v adds the libraries' lines.
    const auto results = CliTest::runMany({{"quiet", {"--skipProcessing", "tiny.jpg"}},
                                           {"verbose", {"--skipProcessing", "tiny.jpg", "-V"}}},
                                          m_dir.path());
    const CliTest::Result quiet = results.value(QStringLiteral("quiet"));
    const CliTest::Result verbose = results.value(QStringLiteral("verbose"));
    QCOMPARE(quiet.exitCode, 0);
    QCOMPARE(verbose.exitCode, 0);
    for (const CliTest::Result &result : {quiet, verbose})
        QVERIFY(result.logHas(QStringLiteral("[CLI] Image read finished")));
    const QStringList quietInfo = quiet.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Info \\| ")));
    QVERIFY(!quietInfo.isEmpty());
    QCOMPARE(quietInfo.filter(QRegularExpression(QStringLiteral("^Info \\| (?!\\[CLI\\])"))), QStringList());
    QVERIFY(!verbose.log.filter(QRegularExpression(QStringLiteral("^Image read in "))).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CliOptions)
#include "tst_cli_options.moc"
