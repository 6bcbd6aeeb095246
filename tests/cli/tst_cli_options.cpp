// Options of the command-line mode. The reading of every option and alias,
// the refusals with their exact texts, the inputs on disk and the help are
// checked in this process; a few whole runs check what only the running
// program shows: exit codes and streams, the summary, the settings reaching
// an image and the console detail.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "CLIOptions.h"
#include "CliTestSupport.h"

namespace {

// Pins down the command-line options at two levels. In-process tests pass argument lists to
// parseCommandLine, gatherInputs and the help and verbose checks, and compare results flattened to
// text by describe(). Whole-program tests read results that initTestCase collected once from runs
// started side by side, looked up by run name. The photos in m_dir are shared by both levels, and
// the last test compares the files there with the list taken before the runs. This help text is
// compared in full, both in process and on standard output.
const QString helpText = QStringLiteral(
    "Options:\n"
    "    --cli: Required to access CLI mode, otherwise images are treated as if passed by an external editor.\n"
    "    --output, -o: Output folder to save images to. If it doesn't exist the program will attempt to create it.\n"
    "    --overwrite: Allow overwriting of files. THIS IS DESTRUCTIVE.\n"
    "    --recursive, -r: If given a folder path, it will recurse into subdirectories instead of just grabbing top "
    "level files.\n"
    "        Note: If output folder is specified, the input folder's structure will be recreated within the output "
    "as necessary.\n"
    "File Format Options:\n"
    "    --format, -f: Set the output format. Accepts jpg, jpeg, png, tif, tiff, dng, or preserve. Default: preserve\n"
    "        Note: Preserve will attempt to preserve the exact input extension, but RAW files will still be "
    "converted to DNG.\n"
    "Format Specific Options:\n"
    "    --quality, -q: JPEG quality for output. Must be between 0 and 100. Default: 95\n"
    "    --compression, -c: PNG compression amount. Must be between 0 and 10. Default: 2\n"
    "    --bit-depth, -d: TIFF bit depth. Must be either 8 or 16. Default: 16\n"
    "    --tiff-compression: -tc: TIFF compression format. Must be \"none\", \"lzw\", or \"zip\".\n"
    "        Note: lzw is not allowed on 16-bit output and will be converted to zip.\n"
    "Debug Options:\n"
    "    --showSettings: Shows the Vureruviz settings for images before they are processed\n"
    "    --skipProcessing: Skips processing the image (e.g., if you just want to know the settings)\n"
    "    --verbose, -v: Print more log entries to console.\n"
    "Settings Options:\n"
    "    Note: EXPERIMENTAL. The API for changing the processing settings is experimental and subject to change.\n"
    "          After enabling an enhancement you may specify settings to override.\n"
    "    --showSettings: Prints out the final settings used when processing.\n"
    "    --override: If specified, any model settings will fully replace Vureruviz settings.\n"
    "                Default behavior will merge other options into Vureruviz settings.\n"
    "    --upscale: Turn on the Upscale enhancement. Pass enabled=false to turn it off instead.\n"
    "    --noise: Turn on the Denoise enhancement. Pass enabled=false to turn it off instead.\n"
    "    --sharpen: Turn on the Sharpen enhancement. Pass enabled=false to turn it off instead.\n"
    "    --lighting: Turn on the Adjust lighting enhancement. Pass enabled=false to turn it off instead.\n"
    "    --color: Turn on the Balance color enhancement. Pass enabled=false to turn it off instead.\n"
    "\n"
    "Return values:\n"
    "    0 - Success\n"
    "    1 - Some files could not be processed.\n"
    "    -1 (255) - No valid files passed.\n"
    "    -3 (253) - An invalid argument was found.\n");

// The value is shown in lower case and runs straight into "Expected", with no space or line break.
// The in-process refusal and the whole run share this text, so both must change together.
const QString formatRefusal =
    QStringLiteral("Invalid file format specified:gifExpected one of: jpg, jpeg, png, tif, tiff, dng, or preserve.");

// What a run asks for beyond the defaults, one line per value, then the
// enhancement settings in the order they are applied, then the inputs.
QStringList describe(const CliRun &run)
{
    // Only differences from a default-constructed run are listed. A setting changed and then set
    // back, as in "--png --preserve", leaves no line.
    const CliRun defaults;
    QStringList lines;
    // Lines appear in the order of the calls below, and accepted() compares whole lists, so the
    // expected rows must follow the same order.
    const auto add = [&](bool differs, const char *field, const QString &value) {
        if (differs)
            lines.append(QLatin1String(field) + QLatin1String(": ") + value);
    };
    // The member pointer reads the same field from the run and from the defaults, so the two sides
    // cannot get mixed up.
    const auto flag = [&](bool CliRun::*member, const char *field) {
        add(run.*member != defaults.*member, field, run.*member ? QStringLiteral("true") : QStringLiteral("false"));
    };
    const auto number = [&](int CliRun::*member, const char *field) {
        add(run.*member != defaults.*member, field, QString::number(run.*member));
    };
    add(run.outputFolder != defaults.outputFolder, "outputFolder", run.outputFolder);
    flag(&CliRun::overwrite, "overwrite");
    flag(&CliRun::recursive, "recursive");
    flag(&CliRun::showSettings, "showSettings");
    flag(&CliRun::skipProcessing, "skipProcessing");
    flag(&CliRun::overrideAutopilot, "overrideAutopilot");
    add(run.outputFormat != defaults.outputFormat, "outputFormat", outputFormatToString(run.outputFormat));
    number(&CliRun::jpegQuality, "jpegQuality");
    number(&CliRun::pngCompression, "pngCompression");
    add(run.tiffCompression != defaults.tiffCompression, "tiffCompression",
        tiffCompressionToString(run.tiffCompression));
    number(&CliRun::tiffBitDepth, "tiffBitDepth");
    // Counts the settings reached through the known categories, to be held against the total
    // below.
    qsizetype described = 0;
    for (const QString &category : cliSettingCategories()) {
        // For one category the values come newest first, which is why expected rows list a=2
        // before a=1 when a=1 was given first.
        for (const QString &setting : run.categoryParams.values(category)) {
            lines.append(category + QLatin1String(": ") + setting);
            ++described;
        }
    }
    // A setting filed under a category missing from cliSettingCategories() would be skipped by the
    // loop above. This extra line makes the comparison fail instead of hiding it.
    if (described != run.categoryParams.size())
        lines.append(QStringLiteral("settings of unknown categories: ") + run.categoryParams.keys().join(u','));
    lines.append(QStringLiteral("inputs: ") + run.inputs.join(QLatin1String(" | ")));
    return lines;
}

// Flattens the steps of a parse, which keep inputs, output folders, warnings and enhancements in
// the order of the arguments. Options such as -q or --png leave no step.
QStringList describe(const QList<CliStep> &steps)
{
    // Indexed by the numeric value of the step's kind, so the words must stay in the order of that
    // enumeration.
    static const char *const kinds[] = {"input", "output folder", "warning", "enhancement"};
    QStringList lines;
    for (const CliStep &step : steps)
        lines.append(QLatin1String(kinds[int(step.kind)]) + QLatin1String(": ") + step.text);
    return lines;
}

} // namespace

// initTestCase fills the folders and results; the tests after it read them. Qt Test runs the slots
// in the order they are declared, and runsWroteNothing relies on that.
class tst_CliOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaults();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void settingValues_data();
    void settingValues();
    void inputs_data();
    void inputs();
    void help_data();
    void help();
    void verbose_data();
    void verbose();

    void runRefused();
    void runSummary();
    void runFormatSummary_data();
    void runFormatSummary();
    void runSettings_data();
    void runSettings();
    void runConsoleDetail();
    void runSummaryFromStore();
    void runSharpenSelection_data();
    void runSharpenSelection();
    // Has to stay the last slot, so that it sees what all the tests before it left on disk.
    void runsWroteNothing();

private:
    QStringList expand(const QStringList &arguments) const;
    QString expand(QString text) const;
    const CliTest::Result &result(const QString &name) const;

    // Holds the test photos and is the working folder of the whole runs, which is why their
    // arguments can be bare file names.
    QTemporaryDir m_dir;
    QTemporaryDir m_store;   // a settings folder of its own
    QTemporaryDir m_autoStore;   // one whose default selection is "Auto"
    // The files in m_dir after setup and before the first run, kept for the comparison at the end.
    QStringList m_fixture;
    QHash<QString, CliTest::Result> m_results;
};

// Rows write "%dir%" where the temporary folder belongs, so they can be spelled as constant text;
// the test functions put in the real path. Text without the placeholder comes back unchanged.
QString tst_CliOptions::expand(QString text) const
{
    return text.replace(QLatin1String("%dir%"), m_dir.path());
}

QStringList tst_CliOptions::expand(const QStringList &arguments) const
{
    QStringList expanded;
    for (const QString &arg : arguments)
        expanded.append(expand(arg));
    return expanded;
}

const CliTest::Result &tst_CliOptions::result(const QString &name) const
{
    // The function returns a reference, so an unknown name needs an object that outlives the call.
    // The tests then fail on the empty result.
    static const CliTest::Result none;
    const auto it = m_results.constFind(name);
    return it == m_results.cend() ? none : *it;
}

void tst_CliOptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("tiny.jpg")), 48, 32, 1));
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("other.png")), 48, 32, 2));
    // One equals sign makes this name look like a setting. After an enhancement option it is taken
    // as one, while a folder listing finds it as an ordinary image.
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("k=v.jpg")), 48, 32, 3));
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("tree/top.jpg")), 16, 16, 4));
    // Found only when the folder is searched recursively; top.jpg beside it is found either way.
    QVERIFY(CliTest::writePhoto(m_dir.filePath(QStringLiteral("tree/sub/deep.png")), 16, 16, 5));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("existing"))));
    // A plain file standing where an output folder is asked for. It also shows that a folder
    // listing picks up images only.
    QFile file(m_dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    // Taken before any process starts, so a file written by a run shows up as a difference later.
    m_fixture = CliTest::filesBelow(m_dir.path());

    // The whole runs, side by side: one with stored preferences of its own,
    // the others with none.
    QVERIFY(m_store.isValid());
    {
        // The inner scope matters: QSettings writes its file at the latest when it is destroyed,
        // and the program started below must find it complete.
        QSettings settings(m_store.filePath(QStringLiteral("VorneLabs/Vorne Didiv Zidi.conf")), QSettings::IniFormat);
        // The values differ from the defaults shown in runSummary, for example "all" against
        // "subject" and 2.5 against 2. A run that ignored the store would therefore be noticed.
        settings.setValue(QStringLiteral("autopilotFaceDetectOption"), QStringLiteral("all"));
        settings.setValue(QStringLiteral("faceParts"), QStringList{QStringLiteral("hair")});
        settings.setValue(QStringLiteral("autopilotSharpenBlurs"),
                          QStringList{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")});
        settings.setValue(QStringLiteral("autopilotUpscalingFactor"), 2.5);
        settings.setValue(QStringLiteral("autopilotDefaultResolution"), 300);
        settings.setValue(QStringLiteral("autopilotNonRAWExposureStrength"), 40);
        // Shown as it is in the summary, but not a selection the Sharpen filter knows;
        // runSharpenSelection expects "All" for it.
        settings.setValue(QStringLiteral("autopilotSubjectType"), QStringLiteral("Animal"));
        settings.setValue(QStringLiteral("allowEventTracking"), false);
    }
    QProcess stored;
    // A copy of the full environment with one variable changed, so the child keeps everything else
    // it needs to start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_store.path());
    stored.setProcessEnvironment(environment);
    stored.setWorkingDirectory(m_dir.path());
    // start() does not wait for the program to finish, so this run goes on beside the others and
    // is collected at the end.
    stored.start(CliTest::driverPath(), {"--cli", "--skipProcessing", "--sharpen", "--showSettings", "tiny.jpg"});

    QVERIFY(m_autoStore.isValid());
    {
        QSettings settings(m_autoStore.filePath(QStringLiteral("VorneLabs/Vorne Didiv Zidi.conf")),
                           QSettings::IniFormat);
        // The one stored preference that matters to this run: it shows what "Auto" turns into when
        // the Sharpen selection is made.
        settings.setValue(QStringLiteral("autopilotSubjectType"), QStringLiteral("Auto"));
        settings.setValue(QStringLiteral("allowEventTracking"), false);
    }
    QProcess autoStored;
    // This replaces the folder in the shared environment object. The first process was given its
    // environment before, so it keeps m_store.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_autoStore.path());
    autoStored.setProcessEnvironment(environment);
    autoStored.setWorkingDirectory(m_dir.path());
    autoStored.start(CliTest::driverPath(), {"--cli", "--skipProcessing", "--sharpen", "--showSettings", "tiny.jpg"});

    // The runs below are to show built-in defaults, so preferences left in the common settings
    // file have to go before they start.
    QFile::remove(CliTest::settingsFile());
    // Common tail of the single-image runs. Skipping the processing keeps them short and m_dir
    // unchanged.
    const QStringList skip{QStringLiteral("--skipProcessing"), QStringLiteral("tiny.jpg")};
    // The names are the keys that result() looks up, and the data functions repeat them as text,
    // so renaming a run means changing both.
    m_results = CliTest::runMany(
        {
            {QStringLiteral("help"), {"--png", "-H"}},
            {QStringLiteral("refused"), {"-f", "GIF", "tiny.jpg"}},
            {QStringLiteral("missing path"), {"tiny.jpg", "other.png", "missing.jpg"}},
            {QStringLiteral("summary"), {"--skipProcessing", "other.png", "tiny.jpg"}},
            {QStringLiteral("tiff"), QStringList{"--tif", "-tc", "LZW", "-d", "8", "-o", m_dir.filePath("existing")} + skip},
            {QStringLiteral("dng, verbose"), QStringList{"--dng", "-V"} + skip},
            {QStringLiteral("settings"),
             QStringList{"--PNG", "--overwrite", "-c", "0", "--override", "--sharpen", "a=1", "a=2", "--upscale",
                         "scale=", "=4", "--color", "x=1", "--face", "--showSettings"}
                 + skip},
            {QStringLiteral("models"),
             QStringList{"-jpg", "-q", "0", "-r", "--lighting", "--sharpen", "model=Sharpen Strong", "--noise", "a=1",
                         "--denoise", "b=2", "--RAW", "--upscaling", "scale=4", "--showSettings"}
                 + skip},
        },
        m_dir.path());

    // If the wait does not succeed within 90 seconds, the process is killed and waited for again,
    // so that output is collected from a process that has ended.
    const bool finished = stored.waitForFinished(90000);
    if (!finished) {
        stored.kill();
        stored.waitForFinished();
    }
    m_results.insert(QStringLiteral("stored preferences"), CliTest::collect(stored, !finished));
    // This process has been running during the first wait, so the two waits overlap instead of
    // adding up.
    const bool autoFinished = autoStored.waitForFinished(90000);
    if (!autoFinished) {
        autoStored.kill();
        autoStored.waitForFinished();
    }
    m_results.insert(QStringLiteral("stored Auto"), CliTest::collect(autoStored, !autoFinished));
}

// ---------------------------------------------------------------- in this process

void tst_CliOptions::defaults()
{
    // describe() leaves out whatever equals the defaults and so could not notice a changed
    // default. Here the values are spelled out.
    const CliRun run;
    QCOMPARE(run.outputFolder, QString());
    QVERIFY(!run.overwrite && !run.recursive && !run.showSettings && !run.skipProcessing && !run.overrideAutopilot);
    QCOMPARE(run.outputFormat, OutputFileFormat::Preserve);
    QCOMPARE(run.jpegQuality, 95);
    QCOMPARE(run.pngCompression, 2);
    QCOMPARE(run.tiffCompression, TiffCompression::none);
    QCOMPARE(run.tiffBitDepth, 16);
    // The order counts as well as the names: settings are applied, and reported by the program,
    // category by category in this sequence.
    QCOMPARE(cliSettingCategories(), (QStringList{"White Balance Adjust", "Face Recovery", "Exposure Adjust",
                                                  "Denoise", "RAW", "Sharpen", "Enhance"}));
}

// Each row gives options and the lines describe() should produce for them. Rows that expect
// nothing show that an option is accepted and leaves the run at its defaults.
void tst_CliOptions::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    // describe() of the run; the inputs line is the one of the inputs
    // appended below unless the row has its own.
    QTest::addColumn<QStringList>("expected");

    // Typed parameters let the rows use brace lists, which cannot be streamed into a test row
    // directly.
    const auto row = [](const char *tag, const QStringList &arguments, const QStringList &expected) {
        QTest::newRow(tag) << arguments << expected;
    };
    row("logging options", {"--log", "-v", "--verbose", "--CLI", "-cli"}, {});
    row("--PNG", {"--PNG"}, {"outputFormat: PNG"});
    // Option names are matched without regard to letter case, and one dash works as well as two.
    row("-jpg", {"-jpg"}, {"outputFormat: JPEG"});
    row("--jpeg", {"--jpeg"}, {"outputFormat: JPEG"});
    row("--tif", {"--tif"}, {"outputFormat: TIFF"});
    row("--TIFF", {"--TIFF"}, {"outputFormat: TIFF"});
    row("--dng", {"--dng"}, {"outputFormat: DNG"});
    // The later option wins, and since Preserve is the default no line remains.
    row("--preserve after png", {"--png", "--preserve"}, {});
    row("-f JPG", {"-f", "JPG"}, {"outputFormat: JPEG"});
    row("--format tiff", {"--format", "tiff"}, {"outputFormat: TIFF"});
    row("--FORMAT dng", {"--FORMAT", "dng"}, {"outputFormat: DNG"});
    row("-format png", {"-format", "png"}, {"outputFormat: PNG"});
    row("-f Preserve after png", {"--png", "-f", "Preserve"}, {});
    row("-q 0", {"-q", "0"}, {"jpegQuality: 0"});
    row("--quality 100", {"--quality", "100"}, {"jpegQuality: 100"});
    // A leading plus sign is accepted as part of the number.
    row("-Q +7", {"-Q", "+7"}, {"jpegQuality: 7"});
    row("-c 0", {"-c", "0"}, {"pngCompression: 0"});
    row("--compression 10", {"--compression", "10"}, {"pngCompression: 10"});
    row("-d 8", {"-d", "8"}, {"tiffBitDepth: 8"});
    // The second option sets the depth back to 16, the default, so nothing is listed.
    row("--bit-depth 16 after 8", {"-d", "8", "--bit-depth", "16"}, {});
    // Words given as values are matched in any letter case too, and are reported in lower case.
    row("-tc LZW", {"-tc", "LZW"}, {"tiffCompression: lzw"});
    row("--tiff-compression zip", {"--tiff-compression", "zip"}, {"tiffCompression: zip"});
    row("-TC none after zip", {"-tc", "zip", "-TC", "none"}, {});
    row("--overwrite", {"--overwrite"}, {"overwrite: true"});
    row("-r", {"-r"}, {"recursive: true"});
    row("--recursive", {"--recursive"}, {"recursive: true"});
    // The folder is only named here; it is looked for or made with the inputs.
    row("-O folder", {"-O", "%dir%/existing"}, {"outputFolder: %dir%/existing"});
    // The short name also works with two dashes. The folder is only recorded at this stage, so it
    // need not exist.
    row("--o nested folder", {"--o", "made/by/option"}, {"outputFolder: made/by/option"});
    row("--output twice: last wins", {"--output", "one", "-o", "two"}, {"outputFolder: two"});
    row("--SHOWSETTINGS", {"--SHOWSETTINGS"}, {"showSettings: true"});
    row("-showsettings", {"-showsettings"}, {"showSettings: true"});
    row("--skipprocessing", {"--skipprocessing"}, {"skipProcessing: true"});
    row("--override", {"--override"}, {"overrideAutopilot: true"});

    // Enhancements: the settings in the order they are applied.
    row("noise", {"--noise", "strength=5"}, {"Denoise: enabled=true", "Denoise: strength=5"});
    row("denoise", {"--denoise"}, {"Denoise: enabled=true"});
    // Despite its name this word belongs to Denoise; the RAW category is reached through --raw.
    row("rawnoise is Denoise", {"--rawnoise"}, {"Denoise: enabled=true"});
    row("raw", {"--RAW"}, {"RAW: enabled=true"});
    // The option words differ from the category names the settings are filed under: lighting goes
    // to "Exposure Adjust", color to "White Balance Adjust", face to "Face Recovery".
    row("lighting", {"--lighting"}, {"Exposure Adjust: enabled=true"});
    row("color", {"-color"}, {"White Balance Adjust: enabled=true"});
    row("face", {"--face"}, {"Face Recovery: enabled=true"});
    row("upscaling", {"--upscaling", "scale=4"}, {"Enhance: enabled=true", "Enhance: scale=4"});
    // The list is the order of application, so a=1, given first, is applied last and wins.
    // runSettings checks that outcome on the image's controls.
    row("same key twice: newest first", {"--sharpen", "a=1", "a=2"},
        {"Sharpen: enabled=true", "Sharpen: a=2", "Sharpen: a=1"});
    // The upscale comes first on the command line but last in the result, because the fixed
    // category order decides, not the order of the arguments.
    row("categories in word order", {"--upscale", "scale=2", "--sharpen", "--color", "x=1"},
        {"White Balance Adjust: enabled=true", "White Balance Adjust: x=1", "Sharpen: enabled=true",
         "Enhance: enabled=true", "Enhance: scale=2"});
    // Each naming adds its own enabled=true, and the later group comes before the earlier one.
    row("word named twice", {"--noise", "a=1", "--denoise", "b=2"},
        {"Denoise: enabled=true", "Denoise: b=2", "Denoise: enabled=true", "Denoise: a=1"});
    row("model", {"--sharpen", "model=Sharpen Strong"}, {"Sharpen: enabled=true", "Sharpen: model=Sharpen Strong"});
    // A file of this name exists, but right after an enhancement the text counts as a setting, so
    // it is not among the inputs.
    row("file with one equals sign is a setting", {"--sharpen", "k=v.jpg"},
        {"Sharpen: enabled=true", "Sharpen: k=v.jpg"});
    // A setting without a key or without a value is dropped and the option itself still counts.
    // The warnings for these are checked in inputs_data.
    row("empty side ignored", {"--upscale", "scale=", "=4"}, {"Enhance: enabled=true"});
    // After -q and its value the enhancement no longer collects settings, so b=2 becomes an input.
    // It precedes the ones accepted() appends, which is why this row has an inputs line of its
    // own.
    row("an option ends the settings", {"--face", "a=1", "-q", "5", "b=2"},
        {"jpegQuality: 5", "Face Recovery: enabled=true", "Face Recovery: a=1",
         "inputs: b=2 | tiny.jpg | no/such/file.png | a=b=c"});
}

void tst_CliOptions::accepted()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    // The inputs keep their order and are not looked at.
    const QStringList inputs{QStringLiteral("tiny.jpg"), QStringLiteral("no/such/file.png"), QStringLiteral("a=b=c")};
    // The inputs come after the options, and "tiny.jpg", having no equals sign, ends an
    // enhancement's settings. "a=b=c" has two and is an input as well.
    const CliParse parse = parseCommandLine(expand(arguments) + inputs);
    QCOMPARE(parse.exitCode, 0);
    QCOMPARE(parse.error, QString());
    QStringList lines = expand(expected);
    // Rows about options need not repeat the usual inputs line; it is added here unless the row
    // brings one.
    if (lines.filter(QRegularExpression(QStringLiteral("^inputs: "))).isEmpty())
        lines.append(QStringLiteral("inputs: tiny.jpg | no/such/file.png | a=b=c"));
    // The complete lists are compared, so an option that changes a further field fails as well.
    QCOMPARE(describe(parse.run), lines);
}

// Each row names the exact message and what had been recorded before reading stopped. Spaces and
// line breaks in the messages differ between options and are part of the check.
void tst_CliOptions::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("steps");   // what was taken before the refusal

    const QString expectedCompressions = QStringLiteral("Expected one of \"none\", \"lzw\", or \"zip\"\n");
    // Most rows leave out the last column, which means that nothing may have been recorded before
    // the refusal.
    const auto row = [](const char *tag, const QStringList &arguments, const QString &error,
                        const QStringList &steps = {}) { QTest::newRow(tag) << arguments << error << steps; };

    row("dash alone", {"-", "tiny.jpg"}, "Unknown argument: -\n");
    row("double dash alone", {"--", "tiny.jpg"}, "Unknown argument: --\n");
    row("colour is no word", {"--colour", "tiny.jpg"}, "Unknown argument: --colour\n");
    row("help is no option", {"--helps"}, "Unknown argument: --helps\n");
    // The valid --png before the refusal sets a format but records no step, so the steps stay
    // empty.
    row("unknown after valid", {"--png", "--bogus", "tiny.jpg"}, "Unknown argument: --bogus\n");
    // Only the first bad argument is reported; neither the second one nor the missing file is
    // mentioned.
    row("refusal stops reading", {"--bogus", "--other", "missing.jpg"}, "Unknown argument: --bogus\n");
    // Everything before --bogus is kept in order, including the warning about "k=", while b.jpg
    // after it is absent.
    row("steps before the refusal", {"a.jpg", "--face", "k=", "-o", "out", "--bogus", "b.jpg"},
        "Unknown argument: --bogus\n",
        {"input: a.jpg", "enhancement: Face Recovery", "warning: Ignoring setting without value: k=",
         "output folder: out"});
    row("quality out of range", {"-q", "101", "tiny.jpg"},
        "[CLI] Invalid JPEG quality given\nExpected number from 0 to 100, but got 101\n");
    row("quality negative", {"--quality", "-1", "tiny.jpg"},
        "[CLI] Invalid JPEG quality given\nExpected number from 0 to 100, but got -1\n");
    // Two message forms exist: a number outside the range is named after the range, as in "but got
    // 101", while text that is no number is named in the first line.
    row("quality not a number", {"--quality", "high", "tiny.jpg"},
        "[CLI] Invalid JPEG quality given: high\nExpected number from 0 to 100\n");
    // This is 2^32 + 1, which would become the valid quality 1 if it were cut down to 32 bits. It
    // has to be treated as no number at all.
    row("quality beyond 32 bits", {"-q", "4294967297", "tiny.jpg"},
        "[CLI] Invalid JPEG quality given: 4294967297\nExpected number from 0 to 100\n");
    row("compression out of range", {"-c", "11", "tiny.jpg"},
        "[CLI] Invalid PNG compression given\nExpected number from 0 to 10, but got 11\n");
    row("compression not a number", {"--compression", "max", "tiny.jpg"},
        "[CLI] Invalid PNG compression given: max\nExpected number from 0 to 10\n");
    row("bit depth 12", {"-d", "12", "tiny.jpg"}, "Invalid bit depth given\nExpected either 8 or 16, but got 12\n");
    row("bit depth word", {"--bit-depth", "eight", "tiny.jpg"},
        "Invalid bit depth given: eight\nExpected either 8 or 16.\n");
    // The refused word is shown in lower case, whereas a refused number or option name appears as
    // it was typed.
    row("tiff compression", {"-tc", "GZIP", "tiny.jpg"}, "Invalid TIFF compression given: gzip\n" + expectedCompressions);
    row("format: no line break", {"-f", "GIF", "tiny.jpg"}, formatRefusal);
    // The value is itself a placeholder of QString::arg. It must come out literally and not be
    // filled in while the message is built.
    row("format word that is a number", {"-f", "%1", "tiny.jpg"},
        "Invalid file format specified:%1Expected one of: jpg, jpeg, png, tif, tiff, dng, or preserve.");
    // An option at the very end has no value to take. The input before it has already been
    // recorded.
    row("quality without value", {"tiny.jpg", "-q"}, "Missing value for option: -q\n", {"input: tiny.jpg"});
    row("output without value", {"tiny.jpg", "--OUTPUT"}, "Missing value for option: --OUTPUT\n",
        {"input: tiny.jpg"});
    row("format without value", {"tiny.jpg", "-f"}, "Missing value for option: -f\n", {"input: tiny.jpg"});
    row("tiff compression without value", {"-tc"}, "Missing value for option: -tc\n");
    // scale=2 passes and scale=0 is refused, so each setting is checked as it is read. The message
    // repeats "--Upscale" as typed, and -q after it is not reached.
    row("setting out of range after others", {"-o", "out", "--Upscale", "scale=2", "scale=0", "-q", "7", "tiny.jpg"},
        "[CLI] Invalid setting given for --Upscale: scale=0\nExpected scale to be a number from 0.2 to 6\n",
        {"output folder: out", "enhancement: Enhance"});
}

void tst_CliOptions::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, steps);

    const CliParse parse = parseCommandLine(arguments);
    // The parser returns the plain -3; a whole run shows it as 253.
    QCOMPARE(parse.exitCode, -3);
    QCOMPARE(parse.error, error);
    QCOMPARE(describe(parse.steps), steps);
}

// Each row is one option with one setting. The numeric rows sit at a limit and just beyond it, so
// that a limit moved or turned exclusive is noticed.
void tst_CliOptions::settingValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Empty: the setting is taken; otherwise the line after the one that
    // names the option and the setting.
    QTest::addColumn<QString>("expected");

    // These are the ends of the messages; settingValues() puts "Expected " in front of them and a
    // line break behind.
    const QString scale = QStringLiteral("scale to be a number from 0.2 to 6");
    const QString width = QStringLiteral("width to be a number from 1 to 32000");
    const QString unit = QStringLiteral("strength to be a number from 0 to 1");
    const auto row = [](const char *tag, const QString &option, const QString &setting, const QString &expected = {}) {
        QTest::newRow(tag) << QStringList{option, setting} << expected;
    };

    // The upscale's scale: from the smallest scale up to 6x.
    row("scale at its minimum", "--upscale", "scale=0.2");
    row("scale at its maximum", "--upscale", "scale=6");
    row("scale 1", "--upscale", "scale=1");
    row("scale just below", "--upscale", "scale=0.19", scale);
    row("scale just above", "--upscale", "scale=6.01", scale);
    row("scale -3", "--upscale", "scale=-3", scale);
    row("scale 0", "--upscale", "scale=0", scale);
    row("scale 1e9", "--upscale", "scale=1e9", scale);
    // A NaN compares false with both limits, so asking only whether a value is below or above the
    // range would let it through.
    row("scale nan", "--upscale", "scale=nan", scale);
    row("scale inf", "--upscale", "scale=inf", scale);
    row("scale -inf", "--upscale", "scale=-inf", scale);
    row("scale text", "--upscale", "scale=big", scale);
    // The whole text has to be a number; reading the leading 2 and ignoring the rest is not
    // enough.
    row("scale with a unit", "--upscale", "scale=2x", scale);
    // The output size is in pixels, whatever the mode.
    row("width at its minimum", "--upscaling", "width=1");
    row("height at its maximum", "--upscale", "height=32000");
    row("width 0", "--upscale", "width=0", width);
    row("width just above", "--upscale", "width=32001", width);
    row("width 1e9", "--upscale", "width=1e9", width);
    // The message names the key that was given, although width and height have the same range.
    row("height -3", "--upscale", "height=-3", QStringLiteral("height to be a number from 1 to 32000"));
    row("mode width", "--upscale", "mode=width");
    row("mode unknown", "--upscale", "mode=diagonal", QStringLiteral("mode to be one of: scale, width, or height"));
    row("resolution unit 3", "--upscale", "resolutionUnit=3");
    row("resolution unit 0", "--upscale", "resolutionUnit=0",
        QStringLiteral("resolutionUnit to be a whole number from 1 to 3"));
    // 2.5 lies within 1 to 3, so this refusal comes from the whole-number rule and not from the
    // range.
    row("resolution unit with a fraction", "--upscale", "resolutionUnit=2.5",
        QStringLiteral("resolutionUnit to be a whole number from 1 to 3"));
    // The upper bound is the largest finite float, so in practice just the lower bound restricts
    // the value.
    row("resolution below 1", "--upscale", "resolution=0.5",
        QStringLiteral("resolution to be a number from 1 to 3.402823466e+38"));
    // Strengths from 0 to 1.
    row("strength 0", "--sharpen", "strength=0");
    row("strength 1", "--sharpen", "strength=1");
    row("strength just above", "--sharpen", "strength=1.01", unit);
    row("strength just below", "--sharpen", "strength=-0.01", unit);
    row("strength nan", "--sharpen", "strength=nan", unit);
    row("colour temperature 1e9", "--color", "temperature=1e9",
        QStringLiteral("temperature to be a number from 0 to 1"));
    // A strength without a range still has to be a number.
    row("noise strength 1e9", "--noise", "param1_normalv2=1e9");
    // Without a declared range, negative and very large values pass; text and infinities are still
    // refused.
    row("noise strength -3", "--noise", "param1_normalv2=-3");
    row("noise strength text", "--noise", "param1_normalv2=high",
        QStringLiteral("param1_normalv2 to be a number"));
    row("noise strength inf", "--noise", "param1_normalv2=inf", QStringLiteral("param1_normalv2 to be a number"));
    // Models by their names.
    row("known model", "--upscale", "model=CGI");
    row("unknown model", "--raw", "model=Bogus",
        QStringLiteral("model to be one of: RAW Native, RAW Standard, or Linear RAW"));
    // Unlike option names and format words, model names must match in letter case.
    row("model in another letter case", "--RAW", "model=raw native",
        QStringLiteral("model to be one of: RAW Native, RAW Standard, or Linear RAW"));
    // Keys no model declares are left to the filter.
    row("undeclared key", "--lighting", "anything=1e9");
}

void tst_CliOptions::settingValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const CliParse parse = parseCommandLine(arguments + QStringList{QStringLiteral("tiny.jpg")});
    // An empty expectation marks an accepted setting; this branch returns, and the checks below it
    // belong to refusals.
    if (expected.isEmpty()) {
        QCOMPARE(parse.error, QString());
        QCOMPARE(parse.exitCode, 0);
        // The setting must be stored exactly as typed, under whichever category the option stands
        // for.
        QVERIFY2(parse.run.categoryParams.values().contains(arguments.at(1)),
                 qPrintable(describe(parse.run).join(u'\n')));
        QCOMPARE(parse.run.inputs, QStringList{QStringLiteral("tiny.jpg")});
        return;
    }
    // Refused, named with the option as given; the arguments after it are not read.
    QCOMPARE(parse.exitCode, -3);
    // The three texts are put in by a single arg() call, so a percent sign in one of them is not
    // taken for a placeholder.
    QCOMPARE(parse.error, QStringLiteral("[CLI] Invalid setting given for %1: %2\nExpected %3\n")
                              .arg(arguments.at(0), arguments.at(1), expected));
    // Nothing is stored for the refused option, not even the enabled=true an accepted one would
    // add.
    QCOMPARE(parse.run.categoryParams.size(), 0);
    QCOMPARE(parse.run.inputs, QStringList());
}

// These rows take parsing one step further, to the disk: which files are found, which folders are
// made and what is written to standard error. Exit code 0 here means only that no argument was
// refused; the list of files may still be empty.
void tst_CliOptions::inputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errors");       // standard error, exactly
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");  // input folders
    QTest::addColumn<QStringList>("made");     // folders that exist afterwards
    QTest::addColumn<QStringList>("notMade");

    const QString tiny = QStringLiteral("%dir%/tiny.jpg");
    // The top-level images of m_dir in sorted order. plain.txt is no image, and the photos under
    // tree need -r.
    const QStringList top{"%dir%/k=v.jpg", "%dir%/other.png", tiny};
    const auto row = [](const char *tag, const QStringList &arguments, int exitCode, const QString &errors,
                        const QStringList &files, const QStringList &folders = {}, const QStringList &made = {},
                        const QStringList &notMade = {}) {
        QTest::newRow(tag) << arguments << exitCode << errors << files << folders << made << notMade;
    };

    row("files sorted", {"%dir%/other.png", tiny}, 0, {}, {"%dir%/other.png", tiny});
    row("folder: its top level images", {"%dir%"}, 0, {}, top, {"%dir%"});
    // The trailing slash is dropped and repeats collapse, so each file and folder is listed once
    // even when it is reached in three ways.
    row("folder named twice, file again", {"%dir%", "%dir%/", "%dir%/other.png"}, 0, {}, top, {"%dir%"});
    // Sorting goes by the full path, which puts sub/deep.png before top.jpg.
    row("recursive folder", {"-r", "%dir%/tree/"}, 0, {}, {"%dir%/tree/sub/deep.png", "%dir%/tree/top.jpg"},
        {"%dir%/tree"});
    row("folder without -r", {"%dir%/tree"}, 0, {}, {"%dir%/tree/top.jpg"}, {"%dir%/tree"});
    row("no input", {"--png"}, 0, {}, {});
    // A single missing path empties the whole list, including the two files that exist, yet the
    // exit code stays 0. The complete program then ends with 255, as runRefused shows.
    row("missing path", {tiny, "%dir%/other.png", "missing.jpg"}, 0,
        "[CLI] Invalid file or directory path:missing.jpg\n", {});
    // With two equals signs the text is an input and not a setting, so it is looked up on disk and
    // reported as a missing path.
    row("two equals signs end the settings", {"--upscale", "a=b=c", tiny}, 0,
        "[CLI] Invalid file or directory path:a=b=c\n", {});
    row("warnings in order", {"--upscale", "scale=", "=4", tiny}, 0,
        "Ignoring setting without value: scale=\nIgnoring setting without value: =4\n", {tiny});
    row("existing output folder", {"-O", "%dir%/existing", tiny}, 0, {}, {tiny}, {}, {"%dir%/existing"});
    // Missing parent folders are created along with the output folder.
    row("new nested output folder", {"--o", "%dir%/made/by/option", tiny}, 0, {}, {tiny}, {},
        {"%dir%/made/by/option"});
    // A path that cannot become a folder is refused with -3, like a bad option, and not treated
    // like a missing input.
    row("output is a file", {"-o", "%dir%/plain.txt", tiny}, -3, "Invalid output path: %dir%/plain.txt\n", {});
    row("output below a file", {"--output", "%dir%/plain.txt/sub", tiny}, -3,
        "Invalid output path: %dir%/plain.txt/sub\n", {});
    // The disk and the refusals keep the order of the arguments.
    row("missing path before a refusal", {"missing.jpg", "--bogus"}, 0,
        "[CLI] Invalid file or directory path:missing.jpg\n", {});
    // The first problem in argument order ends the work, so the missing file is not mentioned
    // here, while the row above has it the other way round.
    row("refusal before a missing path", {"--bogus", "missing.jpg"}, -3, "Unknown argument: --bogus\n", {});
    // The empty setting comes after the missing path, so its warning is not written.
    row("missing path ends the warnings", {"missing.jpg", "--upscale", "scale="}, 0,
        "[CLI] Invalid file or directory path:missing.jpg\n", {});
    row("warning before a refusal", {"--upscale", "scale=", "-q", "x"}, -3,
        "Ignoring setting without value: scale=\n[CLI] Invalid JPEG quality given: x\nExpected number from 0 to 100\n",
        {});
    // The steps before a refusal are still carried out: "before" is created, and "after", which
    // stands behind the bad option, is not.
    row("folder made before a refusal", {"-o", "%dir%/before", "--bogus", "-o", "%dir%/after"}, -3,
        "Unknown argument: --bogus\n", {}, {}, {"%dir%/before"}, {"%dir%/after"});
    row("output refused before a missing path", {"-o", "%dir%/plain.txt", "missing.jpg"}, -3,
        "Invalid output path: %dir%/plain.txt\n", {});
    // The missing input stops the work before the output folder is reached, so that folder must
    // not appear.
    row("missing path before an output folder", {"missing.jpg", "-o", "%dir%/late"}, 0,
        "[CLI] Invalid file or directory path:missing.jpg\n", {}, {}, {}, {"%dir%/late"});
}

void tst_CliOptions::inputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, errors);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, made);
    QFETCH(QStringList, notMade);

    QString written;
    // Messages go to the function passed in, which here collects them in one string, so order and
    // line breaks can be compared exactly.
    const CliInputs inputs =
        gatherInputs(parseCommandLine(expand(arguments)), [&written](const QString &text) { written += text; });
    QCOMPARE(inputs.exitCode, exitCode);
    QCOMPARE(written, expand(errors));
    QCOMPARE(inputs.files, expand(files));
    // The order of values() is not something to rely on, so the folders are sorted before the
    // ordered comparison.
    QStringList inputFolders = inputs.folders.values();
    inputFolders.sort();
    QCOMPARE(inputFolders, expand(folders));
    for (const QString &folder : expand(made))
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    for (const QString &folder : expand(notMade))
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
}

void tst_CliOptions::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("--help") << QStringList{"--help"} << true;
    QTest::newRow("-h") << QStringList{"-h"} << true;
    QTest::newRow("-H after options") << QStringList{"--png", "-H"} << true;
    // The help is looked for in the arguments on their own, before any are judged, so a bad option
    // does not get in its way.
    QTest::newRow("--HELP with a bad option") << QStringList{"--bogus", "--HELP"} << true;
    // Even where -h could be read as the folder name for -o, it asks for the help.
    QTest::newRow("as an option's value") << QStringList{"-o", "-h"} << true;
    // Here the dashes do matter: "-help" and "--h" are no requests for help, although other
    // options accept either number of dashes.
    QTest::newRow("no help") << QStringList{"--png", "help", "-help", "--h"} << false;
}

void tst_CliOptions::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, wanted);
    QCOMPARE(cliWantsHelp(arguments), wanted);
    QCOMPARE(cliHelpText(), helpText);
}

void tst_CliOptions::verbose_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("-v") << QStringList{"tiny.jpg", "-v"} << true;
    QTest::newRow("--VERBOSE") << QStringList{"--VERBOSE"} << true;
    QTest::newRow("-verbose") << QStringList{"-verbose"} << true;
    // Found wherever it stands, also after an argument that will be refused.
    QTest::newRow("--V after a refusal") << QStringList{"--bogus", "--V"} << true;
    // The whole word must match and needs a dash; a longer word that merely starts the same way
    // does not count.
    QTest::newRow("not verbose") << QStringList{"v", "verbose", "-vv", "--verbosity", "--log"} << false;
}

void tst_CliOptions::verbose()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, wanted);
    QCOMPARE(cliWantsVerbose(arguments), wanted);
}

// ---------------------------------------------------------------- whole runs

void tst_CliOptions::runRefused()
{
    // The run had --png before -H, so the help has to win over an otherwise valid option and end
    // the run with 0.
    const CliTest::Result &help = result(QStringLiteral("help"));
    QVERIFY(!help.crashed);
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.errors, QStringList());
    QCOMPARE(help.out, helpText);

    // A refused option: its text on standard error (this one without a line
    // break), nothing on standard output.
    const CliTest::Result &refused = result(QStringLiteral("refused"));
    QVERIFY(!refused.crashed);
    // An exit status has eight bits, so -3 arrives as 256 - 3 = 253.
    QCOMPARE(refused.exitCode, 253);
    QCOMPARE(refused.errors, QStringList{formatRefusal});
    QVERIFY2(refused.err.endsWith(formatRefusal), qPrintable(refused.err));
    QCOMPARE(refused.out, QString());

    // A missing path leaves the run without images.
    const CliTest::Result &missing = result(QStringLiteral("missing path"));
    QVERIFY(!missing.crashed);
    // This is -1 in eight bits. The parser and the disk check had reported 0; the code comes from
    // having no image left.
    QCOMPARE(missing.exitCode, 255);
    QCOMPARE(missing.errors, (QStringList{"[CLI] Invalid file or directory path:missing.jpg",
                                          "No valid image files passed"}));
    QCOMPARE(missing.out, QString());
}

void tst_CliOptions::runSummary()
{
    // The local variable hides the member function of the same name, hence the explicit this.
    const CliTest::Result &result = this->result(QStringLiteral("summary"));
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QStringList());
    // With the format left at Preserve the options of all formats are listed, as any of them may
    // be needed. The values are the built-in defaults, so this text depends on the settings file
    // having been removed before the runs.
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
    // With a regular expression, indexOf has to match the whole line, hence the closing ".*". A
    // line that is absent would give -1 and pass as the earlier one, which the two checks above
    // rule out. On the command line other.png also came first.
    QVERIFY(result.log.indexOf(QRegularExpression(QStringLiteral("\\[CLI\\] Loading file: \"other.png\".*")))
            < result.log.indexOf(QRegularExpression(QStringLiteral("\\[CLI\\] Loading file: \"tiny.jpg\".*"))));
    QVERIFY(result.logHas(QStringLiteral("[CLI] 2 images saved")));
    QVERIFY(result.logHas(QStringLiteral("[CLI] Finished processing all images")));
}

void tst_CliOptions::runFormatSummary_data()
{
    // The name of a stored run, not a command line. The columns after it hold complete lines that
    // must be there and line beginnings that must not.
    QTest::addColumn<QString>("run");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("png") << "settings"
                         << QStringList{"  Output Format: PNG", "  Png compression level: 0", "  Overwrite Files: 1",
                                        "  Recurse Directories: 0"}
                         << QStringList{"  Jpeg quality: ", "  Tiff compression: ", "  Tiff bit depth: "};
    QTest::newRow("jpeg") << "models"
                          << QStringList{"  Output Format: JPEG", "  Jpeg quality: 0", "  Recurse Directories: 1",
                                         "  Overwrite Files: 0"}
                          << QStringList{"  Png compression level: ", "  Tiff compression: ", "  Tiff bit depth: "};
    // The summary reports the compression given; the switch to zip happens at the first 16-bit TIFF write.
    QTest::newRow("tiff") << "tiff"
                          << QStringList{"  Output Format: TIFF", "  Tiff compression: lzw", "  Tiff bit depth: 8",
                                         "  Output Folder: %dir%/existing"}
                          << QStringList{"  Jpeg quality: ", "  Png compression level: "};
    // DNG has no options of its own, so none of the format-specific lines may appear.
    QTest::newRow("dng") << "dng, verbose" << QStringList{"  Output Format: DNG", "  Input File Count: 1"}
                         << QStringList{"  Jpeg quality: ", "  Png compression level: ", "  Tiff compression: ",
                                        "  Tiff bit depth: "};
}

void tst_CliOptions::runFormatSummary()
{
    QFETCH(QString, run);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const CliTest::Result &result = this->result(run);
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
    if (run != QLatin1String("settings"))   // whose warnings runSettings checks
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.err));
    // Wanted lines are compared as a whole, so "Jpeg quality: 0" is not satisfied by some longer
    // value. Unwanted ones are searched for in the full text, because just their beginnings are
    // known.
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    for (const QString &line : expand(present))
        QVERIFY2(lines.contains(line), qPrintable(QStringLiteral("missing line: ") + line + u'\n' + result.out));
    for (const QString &line : absent)
        QVERIFY2(!result.out.contains(line), qPrintable(QStringLiteral("unexpected line: ") + line));
}

void tst_CliOptions::runSettings_data()
{
    QTest::addColumn<QString>("run");
    // The complete list of "Overwriting" lines in printing order. The general line at the top is
    // expected only for the run that was given --override.
    QTest::addColumn<QStringList>("overwriting");
    QTest::addColumn<QStringList>("errors");

    // Categories in the order of their words; in each, the latest setting first.
    QTest::newRow("settings") << "settings"
                              << QStringList{"Overwriting Vureruviz values",
                                             "Overwriting White Balance Adjust enabled to true",
                                             "Overwriting White Balance Adjust x to 1",
                                             "Overwriting Face Recovery enabled to true",
                                             "Overwriting Sharpen enabled to true",
                                             "Overwriting Sharpen a to 2",
                                             "Overwriting Sharpen a to 1",
                                             "Overwriting Enhance enabled to true"}
                              << QStringList{"Ignoring setting without value: scale=",
                                             "Ignoring setting without value: =4"};
    // The options were given as lighting, sharpen, noise, denoise, RAW, upscaling; the output
    // follows the category order, with RAW between Denoise and Sharpen.
    QTest::newRow("models") << "models"
                            << QStringList{"Overwriting Exposure Adjust enabled to true",
                                           "Overwriting Denoise enabled to true",
                                           "Overwriting Denoise b to 2",
                                           "Overwriting Denoise enabled to true",
                                           "Overwriting Denoise a to 1",
                                           "Overwriting RAW enabled to true",
                                           "Overwriting Sharpen enabled to true",
                                           "Overwriting Sharpen model to Sharpen Strong",
                                           "Overwriting Enhance enabled to true",
                                           "Overwriting Enhance scale to 4"}
                            << QStringList{};
}

void tst_CliOptions::runSettings()
{
    QFETCH(QString, run);
    QFETCH(QStringList, overwriting);
    QFETCH(QStringList, errors);

    const CliTest::Result &result = this->result(run);
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, errors);
    QVERIFY2(result.out.contains(QLatin1String("  Input File Count: 1\n")), "settings are not opened as images");
    // The expression is anchored at the start of a line, so other output that happens to contain
    // the word is left out.
    const QStringList lines =
        result.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Overwriting ")));
    QCOMPARE(lines, overwriting);

    // The settings reach the image's controls: the last value applied wins.
    const qsizetype json = result.out.indexOf(QLatin1String("Final Settings for tiny.jpg:\n"));
    QVERIFY(json >= 0);
    // section() drops the heading line and passes on the rest. The JSON therefore has to be the
    // last thing on standard output, since trailing text would make it invalid and leave the
    // object empty.
    const QJsonObject controls =
        QJsonDocument::fromJson(result.out.mid(json).section(QLatin1Char('\n'), 1).toUtf8()).object();
    QVERIFY(!controls.isEmpty());
    // A missing category or key yields an undefined value, which reads as an empty string and
    // fails the comparison without a crash.
    const auto param = [&](const char *category, const char *key) {
        return controls.value(QLatin1String(category)).toObject().value(QLatin1String("params")).toObject()
            .value(QLatin1String(key));
    };
    if (run == QLatin1String("settings")) {
        // a=2 is applied first and a=1 after it, so 1 remains although 2 came later on the command
        // line.
        QCOMPARE(param("Sharpen", "a").toString(), QStringLiteral("1"));
        QCOMPARE(param("White Balance Adjust", "x").toString(), QStringLiteral("1"));
    } else {
        // The model and the enabled flag sit directly in the category's object, while other
        // settings are found below its "params".
        QCOMPARE(controls.value(QLatin1String("Sharpen")).toObject().value(QLatin1String("model")).toString(),
                 QStringLiteral("Sharpen Strong"));
        QCOMPARE(controls.value(QLatin1String("Enhance")).toObject().value(QLatin1String("enabled")).toBool(), true);
        QCOMPARE(param("Enhance", "scale").toString(), QStringLiteral("4"));
        // Both namings of the denoise option contribute: the second does not replace what the
        // first one set.
        QCOMPARE(param("Denoise", "a").toString(), QStringLiteral("1"));
        QCOMPARE(param("Denoise", "b").toString(), QStringLiteral("2"));
    }
}

void tst_CliOptions::runConsoleDetail()
{
    // Standard error shows the progress lines; -v adds the libraries' lines.
    const CliTest::Result &quiet = result(QStringLiteral("summary"));
    const CliTest::Result &verbose = result(QStringLiteral("dng, verbose"));
    QCOMPARE(quiet.exitCode, 0);
    QCOMPARE(verbose.exitCode, 0);
    for (const CliTest::Result *result : {&quiet, &verbose})
        QVERIFY(result->logHas(QStringLiteral("[CLI] Image read finished")));
    const QStringList quietInfo =
        quiet.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Info \\| ")));
    // Without this check the next one would also pass when no such lines were printed at all.
    QVERIFY(!quietInfo.isEmpty());
    // The lookahead picks information lines that do not continue with "[CLI]"; without -v there
    // must be none.
    QCOMPARE(quietInfo.filter(QRegularExpression(QStringLiteral("^Info \\| (?!\\[CLI\\])"))), QStringList());
    QVERIFY(quiet.log.filter(QRegularExpression(QStringLiteral("^Image read in "))).isEmpty());
    // The same kind of line must appear with -v, which shows that the check above is not passing
    // because the wording has changed.
    QVERIFY(!verbose.log.filter(QRegularExpression(QStringLiteral("^Image read in "))).isEmpty());
}

void tst_CliOptions::runSummaryFromStore()
{
    // The store the window's preferences write (and nothing under the
    // organisation name of the application object).
    const CliTest::Result &result = this->result(QStringLiteral("stored preferences"));
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    // Seven lines come from the store written in initTestCase. The last, Face Strength, was not
    // stored and shows that a missing key falls back to its default without affecting the others.
    for (const char *line : {"  Face Detection: all", "  Face Parts: hair", "  Sharpen Levels: low,medium,high",
                             "  Auto Upscaling Factor: 2.5", "  Resolution: 300", "  Adjust Lighting Strength: 40",
                             "  Default Subject Type: Animal", "  Face Strength: 80"}) {
        QVERIFY2(lines.contains(QLatin1String(line)), line);
    }
}

void tst_CliOptions::runSharpenSelection_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("model");
    QTest::newRow("nothing stored") << "settings" << "Subject";
    // No image understanding runs here, so "Auto" has no decision to take.
    QTest::newRow("Auto stored") << "stored Auto" << "All";
    // The word stored for this run is "Animal". The summary repeats it, but the filter must be
    // given a selection it knows.
    QTest::newRow("an unknown word stored") << "stored preferences" << "All";
}

void tst_CliOptions::runSharpenSelection()
{
    // The Sharpen filter's selection is one the selection masks know: an
    // unknown model selects nothing, and the filter would leave the image
    // as it was.
    QFETCH(QString, run);
    QFETCH(QString, model);
    const CliTest::Result &result = this->result(run);
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
    // Searching for the heading with the file name skips the summary and the other lines printed
    // before the settings.
    const qsizetype json = result.out.indexOf(QLatin1String("Final Settings for tiny.jpg:\n"));
    QVERIFY(json >= 0);
    const QJsonObject controls =
        QJsonDocument::fromJson(result.out.mid(json).section(QLatin1Char('\n'), 1).toUtf8()).object();
    const QJsonObject sharpen = controls.value(QLatin1String("Sharpen")).toObject();
    // If the nested object were missing, the text would be empty and match neither "Subject" nor
    // "All".
    QCOMPARE(sharpen.value(QLatin1String("subjectSettings")).toObject().value(QLatin1String("model")).toString(),
             model);
}

// The listing holds files and not folders, so the output folders created by the rows of
// inputs_data do not count as differences.
void tst_CliOptions::runsWroteNothing()
{
    // Every run above skipped processing or wrote nothing; the in-process
    // rows only made folders.
    QCOMPARE(CliTest::filesBelow(m_dir.path()), m_fixture);
}

QTEST_GUILESS_MAIN(tst_CliOptions)
#include "tst_cli_options.moc"
