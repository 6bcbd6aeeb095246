#include <QtTest>

#include <QSignalSpy>
#include <QThread>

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
};

QTEST_GUILESS_MAIN(TestStallProbe)
#include "tst_stallprobe.moc"
