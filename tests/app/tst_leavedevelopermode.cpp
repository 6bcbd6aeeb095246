// Leaving developer mode ends the process and starts the program anew. This
// test runs itself as that process: started with --leave-developer-mode it
// leaves developer mode, and the instance it starts in turn only records what
// it found in the log folder, as the real start-up would look at it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "Startup.h"
#include "TIntegrations.h"

namespace {

const char leaveArgument[] = "--leave-developer-mode";
const char logDirVariable[] = "VORNE_TEST_LOG_DIR";
const char recordVariable[] = "VORNE_TEST_RELAUNCH_RECORD";

// The relaunched instance: records whether the clean-exit marker was there
// when it started.
int recordRelaunch()
{
    const QString logDir = qEnvironmentVariable(logDirVariable);
    QSaveFile record(qEnvironmentVariable(recordVariable));
    if (!record.open(QIODevice::WriteOnly))
        return 1;
    record.write(QFile::exists(logDir + QStringLiteral("/graceful")) ? "marker" : "no marker");
    return record.commit() ? 0 : 1;
}

[[noreturn]] void leaveDeveloperMode(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TIntegrations integrations(QCoreApplication::arguments());
    exitDeveloperMode(nullptr, integrations, qEnvironmentVariable(logDirVariable));
}

} // namespace

class TestLeaveDeveloperMode : public QObject
{
    Q_OBJECT

private slots:
    void relaunchedInstanceFindsTheCleanExitMarker()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString logDir = home.path() + QStringLiteral("/Logs");
        const QString record = home.path() + QStringLiteral("/relaunch-record");
        QVERIFY(QDir().mkpath(logDir));
        const QString settingsFile = home.path() + QStringLiteral("/config/VorneLabs/Vorne Didiv Zidi.conf");
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(QStringLiteral("developerMode"), true);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QString::fromLatin1(logDirVariable), logDir);
        env.insert(QString::fromLatin1(recordVariable), record);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(leaveArgument)});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        // The new instance must not take the ended run for a crash.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("marker"));

        QSettings settings(settingsFile, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("developerMode")).toBool(), false);
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], leaveArgument) == 0)
        leaveDeveloperMode(argc, argv);
    if (argc == 1 && qEnvironmentVariableIsSet(recordVariable))
        return recordRelaunch();
    QCoreApplication app(argc, argv);
    TestLeaveDeveloperMode test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leavedevelopermode.moc"
