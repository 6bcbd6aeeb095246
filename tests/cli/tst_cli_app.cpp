// The application executable hands "--cli" over to the command-line mode.

#include <QTemporaryDir>
#include <QtTest>

#include "CliTestSupport.h"

class tst_CliApp : public QObject
{
    Q_OBJECT

private slots:
    void helpExitsWithZero();
    void enhancesAFile();
};

static const QString app = QStringLiteral(VORNE_APP_EXECUTABLE);

void tst_CliApp::helpExitsWithZero()
{
    const CliTest::Result result = CliTest::run({QStringLiteral("-h")}, QString(), 60000, app);
    QCOMPARE(result.exitCode, 0);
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
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QLatin1String("  Input File Count: 1\n")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/photo.jpg"))).isFile());
    // The log lines went to the log file as well.
    const QString logs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(0)
        + QStringLiteral("/Vorne Labs LLC/Vorne Didiv Zidi/Logs");
    QVERIFY(!QDir(logs).entryList({QStringLiteral("*.vnlog")}, QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CliApp)
#include "tst_cli_app.moc"
