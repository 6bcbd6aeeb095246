// Starts the built program twice, as a user who launches it again while it
// runs: the later launch hands its images to the running one and ends. The
// running instance is watched through its log file.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

const QString programPath = QStringLiteral(VORNE_BUILD_DIR "/bin/vorne-didiv-zidi");

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray frame(const QByteArray &utf8)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(utf8.size()), bytes.data());
    return bytes + utf8;
}

// Complete frames at the start of bytes, taken out of it.
QList<QByteArray> takeFrames(QByteArray &bytes)
{
    QList<QByteArray> frames;
    while (bytes.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData());
        if (quint64(bytes.size()) < 4 + quint64(length))
            break;
        frames.append(bytes.mid(4, length));
        bytes.remove(0, 4 + length);
    }
    return frames;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QString logDir() const
    {
        return m_home->path() + QStringLiteral("/data/Vorne Labs LLC/Vorne Didiv Zidi/Logs");
    }

    QStringList logFiles() const
    {
        QStringList paths;
        for (const QString &name : QDir(logDir()).entryList({QStringLiteral("*.vnlog")}, QDir::Files))
            paths.append(logDir() + QLatin1Char('/') + name);
        return paths;
    }

    // The log of the launch whose argument list line holds text.
    QString logOfLaunch(const QString &argumentsText) const
    {
        for (const QString &path : logFiles()) {
            const QString log = readAll(path);
            if (log.contains(QStringLiteral("Processed args list: ") + argumentsText))
                return log;
        }
        return {};
    }

    QString channelPath() const
    {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + m_channelName;
    }

    void start(QProcess &process, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("VORNE_BYPASS_CRASHPAD"), QStringLiteral("1"));
        env.insert(QStringLiteral("VORNE_INTERCOM_NAME"), m_channelName);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_pictures);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(programPath, args);
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    }

    // Starts the running instance and waits until its window is up and
    // answers on the channel without delay. Its first frames keep it busy
    // for seconds on a loaded machine, longer than a later launch waits for
    // an answer before going on by itself; so the wait is for an empty
    // request (a launch without one) answered within a second, asked again
    // until it is.
    void startPrimary()
    {
        start(m_primary, {});
        QTRY_VERIFY_WITH_TIMEOUT(logOfLaunch(QStringLiteral("QList()")).contains(QStringLiteral("QML engine loaded")),
                                 60000);
        QCOMPARE(m_primary.state(), QProcess::Running);
        QDeadlineTimer deadline(120000);
        for (;;) {
            QLocalSocket probe;
            probe.connectToServer(channelPath());
            QVERIFY(probe.waitForConnected(5000));
            QElapsedTimer answerTime;
            answerTime.start();
            probe.write(frame(QByteArray()));
            QByteArray answer;
            QTRY_VERIFY_WITH_TIMEOUT((answer += probe.readAll()).size() >= 8, 60000);
            QCOMPARE(answer, frame("exit"));
            if (answerTime.elapsed() < 1000)
                break;
            QVERIFY2(!deadline.hasExpired(), "the running instance never answered within a second");
        }
    }

    QString primaryLog() const { return logOfLaunch(QStringLiteral("QList()")); }

    // A later launch with the arguments: it must end by itself with 0.
    void launchAgain(const QStringList &args)
    {
        QProcess later;
        QElapsedTimer timer;
        timer.start();
        start(later, args);
        if (!later.waitForFinished(30000)) {
            // What it decided is in its log: the message carries the lines
            // about the running instance and its last line.
            QString argumentsText;
            QDebug(&argumentsText) << args;
            const QStringList lines = logOfLaunch(argumentsText.trimmed()).split(u'\n', Qt::SkipEmptyParts);
            QStringList told = lines.filter(QStringLiteral("instance"));
            told.append(lines.isEmpty() ? QStringLiteral("(no log yet)") : lines.constLast());
            QFAIL(qPrintable(QStringLiteral("a later launch did not end after 30 s; its log says:\n") + told.join(u'\n')));
        }
        qInfo() << "Later launch" << args << "ended after" << timer.elapsed() << "ms";
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        static int run = 0;
        m_channelName = QStringLiteral("tst-singleinstance-%1-%2").arg(QCoreApplication::applicationPid()).arg(++run);
        m_pictures = m_home->path() + QStringLiteral("/pictures");
        QVERIFY(QDir().mkpath(m_pictures));
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        m_photo = m_pictures + QStringLiteral("/photo.png");
        QVERIFY(image.save(m_photo));
        // A launch that opened the photo ends on SIGTERM without asking
        // whether to keep its session.
        QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/config/VorneLabs")));
        QFile store(m_home->path() + QStringLiteral("/config/VorneLabs/Vorne Didiv Zidi.conf"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("[General]\nexitBehavior=always\n");
    }

    void cleanup()
    {
        if (m_primary.state() != QProcess::NotRunning) {
            m_primary.terminate();
            if (!m_primary.waitForFinished(20000))
                m_primary.kill();
            m_primary.waitForFinished(5000);
        }
    }

    void laterLaunchWithAnImageIsMerged()
    {
        startPrimary();
        if (QTest::currentTestFailed())
            return;
        // A relative path, as a shell hands it over: it arrives absolute.
        launchAgain({QStringLiteral("photo.png")});
        if (QTest::currentTestFailed())
            return;

        const QString later = logOfLaunch(QStringLiteral("QList(\"photo.png\")"));
        QVERIFY2(!later.isEmpty(), "the later launch wrote no log");
        // Told to end by the running instance, not by the time-out.
        QVERIFY2(!later.contains(QStringLiteral("did not answer")), qPrintable(later));
        QVERIFY(!later.contains(QStringLiteral("Initializing QML engine")));

        const QString merged = QStringLiteral("Merging images from another instance: QList(\"") + m_photo
            + QStringLiteral("\")");
        QTRY_VERIFY_WITH_TIMEOUT(primaryLog().contains(merged), 10000);
        QCOMPARE(m_primary.state(), QProcess::Running);
    }

    void laterLaunchWithoutRequestEnds()
    {
        startPrimary();
        if (QTest::currentTestFailed())
            return;
        launchAgain({QStringLiteral("--someFlag")});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!primaryLog().contains(QStringLiteral("Merging images")));
        QCOMPARE(m_primary.state(), QProcess::Running);
    }

    void foreignAndMalformedMessagesChangeNothing()
    {
        startPrimary();
        if (QTest::currentTestFailed())
            return;

        const QByteArray photo = m_photo.toUtf8();
        const QList<QByteArray> refused{
            "plugin:other::[\"" + photo + "\"]",
            "plugin:files::" + photo,
            "plugin:files::[\"" + m_pictures.toUtf8() + "\"]",
            "plugin:files::[\"photo.png\"]",
        };
        for (const QByteArray &message : refused) {
            QLocalSocket peer;
            peer.connectToServer(channelPath());
            QVERIFY(peer.waitForConnected(5000));
            peer.write(frame(message) + frame(QByteArray()));
            QByteArray answer;
            QTRY_VERIFY_WITH_TIMEOUT((answer += peer.readAll()).size() >= 8, 10000);
            QCOMPARE(answer, frame("exit"));
        }
        // A peer announcing 4 GB is cut off without an answer.
        QLocalSocket huge;
        huge.connectToServer(channelPath());
        QVERIFY(huge.waitForConnected(5000));
        huge.write(QByteArray("\xFF\xFF\xFF\xFF", 4) + QByteArray(1024, 'a'));
        QTRY_COMPARE_WITH_TIMEOUT(huge.state(), QLocalSocket::UnconnectedState, 10000);

        QTRY_COMPARE_WITH_TIMEOUT(primaryLog().count(QStringLiteral("Dropped the request of another instance")),
                                  refused.size(), 10000);
        QVERIFY(!primaryLog().contains(QStringLiteral("Merging images")));
        QCOMPARE(m_primary.state(), QProcess::Running);

        // The running instance still takes a proper request.
        launchAgain({m_photo});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(primaryLog().count(QStringLiteral("Merging images from another instance")), 1, 10000);
    }

    void silentRunningInstanceDoesNotBlockALaunch()
    {
        // Stands in for a running instance that hangs: it takes the
        // connection and never answers.
        QLocalServer silent;
        QVERIFY(silent.listen(channelPath()));

        QProcess later;
        start(later, {QStringLiteral("photo.png")});
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 30000);
        QLocalSocket *connection = silent.nextPendingConnection();
        QByteArray bytes;
        QList<QByteArray> frames;
        QTRY_VERIFY_WITH_TIMEOUT((frames += takeFrames(bytes += connection->readAll())).size() >= 2, 10000);
        // The request as it travels: key, then a JSON array of absolute paths,
        // then the empty frame that asks for the answer.
        QCOMPARE(frames, (QList<QByteArray>{"plugin:files::[\"" + m_photo.toUtf8() + "\"]", QByteArray()}));

        // Without an answer the launch goes on as an instance of its own.
        QTRY_VERIFY_WITH_TIMEOUT(
            logOfLaunch(QStringLiteral("QList(\"photo.png\")")).contains(QStringLiteral("QML engine loaded")), 60000);
        QVERIFY(logOfLaunch(QStringLiteral("QList(\"photo.png\")")).contains(QStringLiteral("did not answer")));
        later.terminate();
        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitCode(), 0);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_channelName;
    QString m_pictures;
    QString m_photo;
    QProcess m_primary;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
