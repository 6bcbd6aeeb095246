// The application executable hands "--cli" over to the command-line mode.

#include <QTemporaryDir>
#include <QtTest>

#include "CliTestSupport.h"

// Runs the built application as a child process and judges it from outside, by exit code, output
// streams and the files it leaves. Each test works in its own temporary folder, which is the
// child's working directory wherever relative paths are passed. Two helpers cover the shared
// library checks: one run is traced through the dynamic loader to see what it opened, and another
// starts a copy of the executable that has no library folder beside it.
class tst_CliApp : public QObject
{
    Q_OBJECT

private slots:
    void helpExitsWithZero();
    void enhancesAFile();
    // Qt Test calls the slot with the "_data" suffix first, then runs the slot of the same name
    // once per row.
    void imageLibraryLoadedOnlyWhenAFileNeedsIt_data();
    void imageLibraryLoadedOnlyWhenAFileNeedsIt();
    void missingImageLibraryIsReported();
};

// QStringLiteral needs a string literal, so the build must define the macro with its quotes.
static const QString app = QStringLiteral(VORNE_APP_EXECUTABLE);

void tst_CliApp::helpExitsWithZero()
{
    const CliTest::Result result = CliTest::run({QStringLiteral("-h")}, QString(), 60000, app);
    QCOMPARE(result.exitCode, 0);
    // Matching at the start also proves that nothing is printed to standard output ahead of the
    // help.
    QVERIFY(result.out.startsWith(QLatin1String("Options:\n")));
    QVERIFY(result.out.contains(QLatin1String("    1 - Some files could not be processed.\n")));
}

void tst_CliApp::enhancesAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/photo.jpg")), 160, 120, 7));
    // "--CLI" in another letter case, after the other arguments.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(app, {QStringLiteral("in"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("--CLI")});
    // False on a timeout and also when the program could not be started, so the exit code is read
    // only after a real end.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QLatin1String("  Input File Count: 1\n")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/photo.jpg"))).isFile());
    // The log lines went to the log file as well.
    const QString logs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(0)
        + QStringLiteral("/Vorne Labs LLC/Vorne Didiv Zidi/Logs");
    // A folder that does not exist lists as empty, so this also fails when the log folder was
    // never created.
    QVERIFY(!QDir(logs).entryList({QStringLiteral("*.vnlog")}, QDir::Files).isEmpty());
}

// The shared libraries the dynamic loader opened for a run (glibc's
// LD_DEBUG=files trace on standard error).
static CliTest::Result runTracingLibraries(const QStringList &arguments, const QString &workDir,
                                           const QString &program = app)
{
    QProcess process;
    // Starts from the test's own environment, so the child keeps its usual variables and only the
    // trace is added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (!finished) {
        process.kill();
        // Waits again after the kill, so that the process has ended before its output is
        // collected.
        process.waitForFinished();
    }
    return CliTest::collect(process, !finished);
}

void tst_CliApp::imageLibraryLoadedOnlyWhenAFileNeedsIt_data()
{
    // Column names and types must match the QFETCH lines of the test.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("help") << QStringList{QStringLiteral("--cli"), QStringLiteral("--help")} << false;
    QTest::newRow("no input") << QStringList{QStringLiteral("--cli"), QStringLiteral("missing-folder")} << false;
    QTest::newRow("png input") << QStringList{QStringLiteral("--cli"), QStringLiteral("in/photo.png"),
                                              QStringLiteral("-o"), QStringLiteral("out")}
                               << true;
}

void tst_CliApp::imageLibraryLoadedOnlyWhenAFileNeedsIt()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/photo.png")), 64, 48, 3));
    const CliTest::Result result = runTracingLibraries(arguments, dir.path());
    QVERIFY(!result.crashed);
    // The trace works: the program's own Qt is in it.
    QVERIFY(result.err.contains(QLatin1String("libQt6Core.so")));
    // Checked in both directions: the help and missing-folder rows must not show these names at
    // all, so linking one of them directly to the executable would fail those rows.
    QCOMPARE(result.err.contains(QLatin1String("/vorne-imageio.so")), loaded);
    QCOMPARE(result.err.contains(QLatin1String("libOpenImageIO")), loaded);
    QCOMPARE(result.err.contains(QLatin1String("libraw_r")), loaded);
    if (loaded) {
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/photo.png"))).isFile());
    }
}

// A program without its library folder says so for each file and fails.
void tst_CliApp::missingImageLibraryIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    const QString copy = dir.filePath(QStringLiteral("bin/vorne-didiv-zidi"));
    // QFile::copy carries the permissions over, so the copy can be executed.
    QVERIFY(QFile::copy(app, copy));
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/photo.png")), 64, 48, 3));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(copy, {QStringLiteral("--cli"), QStringLiteral("in/photo.png"), QStringLiteral("-o"),
                         QStringLiteral("out")});
    QVERIFY(process.waitForFinished(60000));
    const CliTest::Result result = CliTest::collect(process, false);
    QCOMPARE(result.exitCode, 1);
    // The library is looked for relative to the executable: a copy at /tmp/x/bin/vorne-didiv-zidi
    // must name /tmp/x/lib/vorne-didiv-zidi/vorne-imageio.so. The canonical path is used because
    // the temporary folder may be reached through a symbolic link, while the message shows the
    // resolved path.
    const QString expected = QStringLiteral("The image library could not be loaded from \"%1\": the file is missing")
                                 .arg(QFileInfo(dir.path()).canonicalFilePath()
                                      + QStringLiteral("/lib/vorne-didiv-zidi/vorne-imageio.so"));
    QVERIFY2(result.err.contains(expected) || result.out.contains(expected), qPrintable(result.err + result.out));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/photo.png"))));
}

QTEST_GUILESS_MAIN(tst_CliApp)
#include "tst_cli_app.moc"
