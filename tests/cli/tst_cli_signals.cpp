// The command-line mode under signals and lost output streams: SIGINT and
// SIGTERM stop a batch cleanly, a closed pipe or standard output never stops
// it, and the temporary files a killed run left behind are cleaned up.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "CliTestSupport.h"

namespace {

// The child starts with the default signal handling, whatever the test
// process uses; `modify` then runs in it before the program starts.
void startDriver(QProcess &process, const QStringList &arguments, const QString &workDir,
                 const std::function<void()> &modify = {})
{
    process.setWorkingDirectory(workDir);
    process.setChildProcessModifier([modify] {
        for (int signal : {SIGINT, SIGTERM, SIGPIPE})
            std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (modify)
            modify();
    });
    process.start(CliTest::driverPath(), QStringList{QStringLiteral("--cli")} + arguments);
}

CliTest::Result finish(QProcess &process, int timeoutMs = 180000)
{
    bool timedOut = false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        timedOut = true;
    }
    return CliTest::collect(process, timedOut);
}

// File names of the "[CLI] Saved file:" lines.
QStringList savedNames(const CliTest::Result &run)
{
    static const QRegularExpression saved(QStringLiteral("^\\[CLI\\] Saved file: \"(.*)\"$"));
    QStringList names;
    for (const QString &line : run.log) {
        const QRegularExpressionMatch match = saved.match(line.trimmed());
        if (match.hasMatch())
            names.append(QFileInfo(match.captured(1)).fileName());
    }
    names.sort();
    return names;
}

// How a run ended. A check's failure message is cut short, so the last
// lines of standard error go to the test's log beside it.
QString ending(const CliTest::Result &run)
{
    QString how;
    if (run.timedOut)
        how = QStringLiteral("did not end in time and was killed");
    else if (run.crashed)
        how = QStringLiteral("ended by signal %1 (%2)").arg(run.exitCode).arg(QString::fromLocal8Bit(::strsignal(run.exitCode)));
    else
        how = QStringLiteral("exited with code %1").arg(run.exitCode);
    // A line of the analysis' proposal runs to thousands of characters.
    QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines = lines.mid(std::max<qsizetype>(0, lines.size() - 40));
    for (QString &line : lines) {
        if (line.size() > 200)
            line = line.left(200) + QStringLiteral(" [...]");
    }
    qWarning().noquote() << QStringLiteral("The run %1; the last lines of its standard error:\n").arg(how)
                                + lines.join(QLatin1Char('\n'));
    return how;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool age(const QString &path, int seconds)
{
    const time_t when = std::time(nullptr) - seconds;
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

} // namespace

class tst_CliSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stopsCleanly_data();
    void stopsCleanly();
    void lostOutputDoesNotStopRun_data();
    void lostOutputDoesNotStopRun();
    void removesStaleTemporaries();

private:
    QTemporaryDir m_dir;
    QStringList m_inputs;
};

void tst_CliSignals::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Enough images that a signal after the first result finds the batch
    // running: no more than four results wait for the writers.
    for (int i = 0; i < 12; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("in/p%1.jpg").arg(i));
        QVERIFY(CliTest::writePhoto(path, 480, 320, i + 1));
        m_inputs.append(path);
    }
}

void tst_CliSignals::stopsCleanly_data()
{
    // Each signal is sent once standard error shows its text (at once after
    // the previous signal for an empty text); a text that never comes before
    // the program ends leaves that signal and the later ones unsent. The
    // first signal decides the exit code, whatever follows it.
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QStringList>("moments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("leastSaved");

    const QString saved = QStringLiteral("[CLI] Saved file:");
    QTest::newRow("SIGINT") << QList<int>{SIGINT} << QStringList{saved} << 130 << 1;
    QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << QStringList{saved} << 143 << 1;
    // A second signal abandons the writes still running.
    QTest::newRow("SIGINT twice") << QList<int>{SIGINT, SIGINT} << QStringList{saved, QString()} << 130 << 1;
    // The report is written: the program winds down its workers, and a
    // signal then must not end it by the signal.
    QTest::newRow("SIGINT, again in the teardown")
        << QList<int>{SIGINT, SIGINT} << QStringList{saved, QStringLiteral("Stopped by SIGINT")} << 130 << 1;
    // Reads and analyses running, nothing rendered yet.
    QTest::newRow("SIGTERM before the first image, again in the teardown")
        << QList<int>{SIGTERM, SIGTERM}
        << QStringList{QStringLiteral("[CLI] Loading file:"), QStringLiteral("Stopped by SIGTERM")} << 143 << 0;
    // A result handed to a writer: the first signal waits for it, the second
    // abandons it, the third changes nothing.
    QTest::newRow("SIGTERM while writing, then SIGINT and SIGTERM")
        << QList<int>{SIGTERM, SIGINT, SIGTERM}
        << QStringList{QStringLiteral("[CLI] Output image:"), QStringLiteral("SIGTERM received"),
                       QStringLiteral("received again")}
        << 143 << 0;
}

void tst_CliSignals::stopsCleanly()
{
    QFETCH(QList<int>, sent);
    QFETCH(QStringList, moments);
    QFETCH(int, exitCode);
    QFETCH(int, leastSaved);

    const QString out = m_dir.filePath(QStringLiteral("out-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QProcess process;
    startDriver(process,
                QStringList{QStringLiteral("-f"), QStringLiteral("tiff"), QStringLiteral("-tc"), QStringLiteral("zip"),
                            QStringLiteral("-o"), out}
                    + m_inputs,
                m_dir.path());
    QVERIFY(process.waitForStarted());

    // Standard error is looked at, not consumed, so the result holds all of it.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer timer;
    timer.start();
    const auto shows = [&](const QString &text) {
        return process.peek(process.bytesAvailable()).contains(text.toUtf8());
    };
    for (qsizetype i = 0; i < sent.size(); ++i) {
        while (!shows(moments.at(i)) && process.state() == QProcess::Running && timer.elapsed() < 180000)
            process.waitForReadyRead(20);
        // The first signal always finds the batch running.
        if (i == 0)
            QVERIFY2(shows(moments.at(i)), process.peek(process.bytesAvailable()).constData());
        if (!shows(moments.at(i)) || process.state() != QProcess::Running)
            break;
        QCOMPARE(::kill(pid_t(process.processId()), sent.at(i)), 0);
    }
    const CliTest::Result run = finish(process);

    if (run.crashed || run.exitCode != exitCode)
        QFAIL(qPrintable(QStringLiteral("Expected exit code %1; the run %2").arg(exitCode).arg(ending(run))));

    // No temporary file is left and every image present is whole.
    const QStringList present = CliTest::filesBelow(out);
    for (const QString &file : present) {
        QVERIFY2(!file.startsWith(QLatin1Char('.')), qPrintable(file));
        const cv::Mat image = cv::imread(QFile::encodeName(out + QLatin1Char('/') + file).toStdString());
        QVERIFY2(!image.empty() && image.cols * 320 == image.rows * 480, qPrintable(file));
    }
    // The batch stopped early and says what it saved.
    const QStringList saved = savedNames(run);
    QVERIFY(saved.size() >= leastSaved);
    QVERIFY2(saved.size() < m_inputs.size(), qPrintable(saved.join(QLatin1Char(' '))));
    const QString name = QString::fromLatin1(sent.first() == SIGINT ? "SIGINT" : "SIGTERM");
    QVERIFY2(run.errors.contains(QStringLiteral("Stopped by %1: %2 of %3 images saved.")
                                     .arg(name)
                                     .arg(saved.size())
                                     .arg(m_inputs.size())),
             qPrintable(run.errors.join(QLatin1Char('\n'))));
    if (sent.size() == 1) {
        QCOMPARE(present, saved);
    } else {
        // An abandoned write may have been complete already: it is kept, not reported.
        for (const QString &file : saved)
            QVERIFY2(present.contains(file), qPrintable(file));
    }
}

void tst_CliSignals::lostOutputDoesNotStopRun_data()
{
    QTest::addColumn<bool>("pipe");

    // `... 2>&1 | head -1`: the reader is gone, writing gets EPIPE.
    QTest::newRow("closed pipe") << true;
    // `... >&-`: no standard output at all.
    QTest::newRow("closed standard output") << false;
}

void tst_CliSignals::lostOutputDoesNotStopRun()
{
    QFETCH(bool, pipe);

    const QString out = m_dir.filePath(QStringLiteral("lost-%1").arg(pipe ? "pipe" : "closed"));
    const QStringList inputs = m_inputs.mid(0, 3);
    QProcess process;
    startDriver(process, QStringList{QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"), out} + inputs,
                m_dir.path(), [pipe] {
                    if (pipe) {
                        int ends[2];
                        if (::pipe(ends) != 0)
                            ::_exit(99);
                        ::dup2(ends[1], STDOUT_FILENO);
                        ::dup2(ends[1], STDERR_FILENO);
                        ::close(ends[0]);
                        ::close(ends[1]);
                    } else {
                        ::close(STDOUT_FILENO);
                    }
                });
    const CliTest::Result run = finish(process);

    if (run.crashed || run.exitCode != 0)
        QFAIL(qPrintable(QStringLiteral("Expected exit code 0; the run %1").arg(ending(run))));
    QCOMPARE(CliTest::filesBelow(out),
             (QStringList{QStringLiteral("p0.png"), QStringLiteral("p1.png"), QStringLiteral("p2.png")}));
    for (const QString &file : CliTest::filesBelow(out)) {
        const cv::Mat image = cv::imread(QFile::encodeName(out + QLatin1Char('/') + file).toStdString());
        QVERIFY2(!image.empty() && image.cols * 320 == image.rows * 480, qPrintable(file));
    }
}

void tst_CliSignals::removesStaleTemporaries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CliTest::writePhoto(dir.filePath(QStringLiteral("in/a.jpg")), 96, 64, 1));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));

    struct Entry
    {
        QString path;
        int ageSeconds;
        bool removed;
    };
    const QList<Entry> entries{
        {QStringLiteral("out/.old.jpg.Ab12Cd"), 120, true},
        {QStringLiteral("out/.old.tiff.x9Y8z7"), 120, true},
        // A write of another run still going on.
        {QStringLiteral("out/.fresh.jpg.Ab12Cd"), 0, false},
        // Look-alikes of the user's.
        {QStringLiteral("out/.notes.txt.Ab12Cd"), 120, false},
        {QStringLiteral("out/.old.jpg.Ab12C"), 120, false},
        {QStringLiteral("out/.old.jpg.Ab12Cde"), 120, false},
        {QStringLiteral("out/.old.jpg.Ab-2Cd"), 120, false},
        {QStringLiteral("out/old.jpg.Ab12Cd"), 120, false},
        {QStringLiteral("out/.jpg.Ab12Cd"), 120, false},
        // Not a folder the run writes into.
        {QStringLiteral("in/.old.jpg.Ab12Cd"), 120, false},
    };
    for (const Entry &entry : entries) {
        QVERIFY(writeBytes(dir.filePath(entry.path), "left over"));
        QVERIFY(age(dir.filePath(entry.path), entry.ageSeconds));
    }
    // A folder of that name is not a file of ours.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out/.dir.jpg.Ab12Cd"))));
    QVERIFY(age(dir.filePath(QStringLiteral("out/.dir.jpg.Ab12Cd")), 120));

    const CliTest::Result run =
        CliTest::run({QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("in/a.jpg")}, dir.path());
    if (run.crashed || run.exitCode != 0)
        QFAIL(qPrintable(QStringLiteral("Expected exit code 0; the run %1").arg(ending(run))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/a.jpg"))).isFile());
    for (const Entry &entry : entries)
        QVERIFY2(QFileInfo::exists(dir.filePath(entry.path)) != entry.removed, qPrintable(entry.path));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out/.dir.jpg.Ab12Cd"))).isDir());
}

QTEST_GUILESS_MAIN(tst_CliSignals)
#include "tst_cli_signals.moc"
