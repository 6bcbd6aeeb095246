#include <QtTest>

#include <QSignalSpy>
#include <QThread>

#include "StageTimeline.h"
#include "StallProbe.h"

class TestStallProbe : public QObject
{
    Q_OBJECT

private slots:
    void thresholdFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << QByteArray() << false << 0;
        QTest::newRow("empty") << QByteArray("") << true << 0;
        QTest::newRow("milliseconds") << QByteArray("50") << true << 50;
        QTest::newRow("zero") << QByteArray("0") << true << 0;
        QTest::newRow("negative") << QByteArray("-5") << true << 0;
        QTest::newRow("not a number") << QByteArray("on") << true << 0;
    }

    void thresholdFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(int, expected);
        if (set)
            qputenv("VORNE_STALL_PROBE", value);
        else
            qunsetenv("VORNE_STALL_PROBE");
        QCOMPARE(StallProbe::thresholdFromEnvironment(), expected);
        qunsetenv("VORNE_STALL_PROBE");
    }

    // A handler that holds the event loop is a stall at least as long as
    // it held it.
    void blockedLoopIsOneStall()
    {
        StallProbe probe(100);
        QSignalSpy stalls(&probe, &StallProbe::stalled);
        probe.start();
        QTimer::singleShot(0, [] { QThread::msleep(250); });
        QTRY_VERIFY(probe.longestMs() >= 250);
        QVERIFY(!stalls.isEmpty());
        qint64 longest = 0;
        for (const QList<QVariant> &stall : stalls)
            longest = qMax(longest, stall.at(0).toLongLong());
        QCOMPARE(longest, probe.longestMs());
        QVERIFY(probe.longestMs() >= 250);
        QCOMPARE(probe.stallCount(), stalls.count());
    }

    // Below the threshold nothing is reported, but the longest gap is kept.
    void shortHoldIsNoStall()
    {
        StallProbe probe(100000);
        QSignalSpy stalls(&probe, &StallProbe::stalled);
        probe.start();
        QTimer::singleShot(0, [] { QThread::msleep(60); });
        QTRY_VERIFY(probe.longestMs() >= 60);
        QCOMPARE(stalls.count(), 0);
        QCOMPARE(probe.stallCount(), 0);
    }

    // The window names its stages at run time: each name reaches the record
    // as it was given, after the text it came from has gone, beside a fixed
    // name, with the image's file name and the span in order. (The only use
    // of the stage timeline in this program: it reads its file name once.)
    void namedStagesReachTheRecord()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString record = dir.filePath(QStringLiteral("timeline.txt"));
        qputenv("VORNE_STAGE_TIMELINE", record.toLocal8Bit());
        QVERIFY(StageTimeline::enabled());
        const qint64 start = StageTimeline::now();
        QVERIFY(start >= 0);
        {
            const QString name = QStringLiteral("gui:") + QStringLiteral("result-handled");
            StageTimeline::recordNamed(start, name, QStringLiteral("/photos/a.jpg"));
        }
        StageTimeline::record(start, "read", QStringLiteral("/photos/c.jpg"));
        StageTimeline::recordNamed(-1, QStringLiteral("gui:never"), QStringLiteral("/photos/d.jpg"));
        StageTimeline::write();
        qunsetenv("VORNE_STAGE_TIMELINE");
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList stages;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.startsWith("S "))
                continue;
            const QList<QByteArray> fields = line.split(' ');
            QVERIFY2(fields.size() >= 6, line.constData());
            QVERIFY2(fields.at(1).toLongLong() == start && fields.at(2).toLongLong() >= start, line.constData());
            stages << QString::fromUtf8(fields.mid(4).join(' '));
        }
        QCOMPARE(stages, QStringList({QStringLiteral("gui:result-handled a.jpg"), QStringLiteral("read c.jpg")}));
    }
};

QTEST_GUILESS_MAIN(TestStallProbe)
#include "tst_stallprobe.moc"
