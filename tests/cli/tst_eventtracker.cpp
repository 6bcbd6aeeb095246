// Usage events leave the machine only when the tracker is enabled and the
// event service is configured; then each one is posted as JSON.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QtTest>

#include "TEventTracker.h"

// Checks the tracker from the outside, by what reaches a loopback HTTP server, what lands in a
// trace file and what its feature map holds. Each test builds its own tracker, sets addresses, key
// and switch as needed, and then makes the call under test. Where a request is expected, the test
// spins the event loop until it arrives; where silence is expected, it waits a fixed time and
// requires that nothing came. The trace and flag file tests hand over their path through an
// environment variable, which they unset at the end.
class tst_EventTracker : public QObject
{
    Q_OBJECT

private slots:
    void sendsOnlyWhenEnabledAndConfigured_data();
    void sendsOnlyWhenEnabledAndConfigured();
    void traceHoldsWhatIsSent_data();
    void traceHoldsWhatIsSent();
    void backtraceOnlyWhileEnabled_data();
    void backtraceOnlyWhileEnabled();
    void featuresFromTheFlagFile();
    void featuresFromTheService();
    void identityRepair_data();
    void identityRepair();
};

namespace {

// A server on the loopback address that answers every request with `answer`
// and keeps what it received.
struct Receiver {
    // The callbacks keep a pointer to this object, so it must outlive the events it serves. The
    // answer is copied into them.
    explicit Receiver(QObject *context, QByteArray answer = QByteArray())
    {
        // No port is given, so the system picks a free one and url() reads it back.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, context, [this, answer] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, answer] {
                received += socket->readAll();
                // A request may arrive in pieces, so the bytes are gathered until it is whole. A
                // GET has no body and ends at the blank line; anything else is taken to end with
                // the closing brace of its JSON. The buffer is never cleared, so one receiver
                // suits one request.
                const bool complete = received.startsWith("GET") ? received.contains("\r\n\r\n") : received.endsWith("}");
                if (complete) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size())
                                  + "\r\nConnection: close\r\n\r\n" + answer);
                    // The socket still sends what was written before it closes.
                    socket->disconnectFromHost();
                }
            });
        });
    }
    QUrl url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path)));
    }
    QTcpServer server;
    QByteArray received;
};

// Parses one JSON object per line. A file that cannot be opened gives an empty list, so a trace
// that was never created counts as zero lines.
QList<QJsonObject> traceLines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The newline after the last event leaves an empty piece when split, which must not count
        // as an event.
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

} // namespace

// Both the switch and the key are needed: the first two rows each lack one of them, and only the
// last row has both.
void tst_EventTracker::sendsOnlyWhenEnabledAndConfigured_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("sent");

    QTest::newRow("enabled, no key (this build)") << true << QString() << false;
    QTest::newRow("disabled with a key") << false << QStringLiteral("k-123") << false;
    QTest::newRow("enabled with a key") << true << QStringLiteral("k-123") << true;
}

void tst_EventTracker::sendsOnlyWhenEnabledAndConfigured()
{
    QFETCH(bool, enabled);
    QFETCH(QString, key);
    QFETCH(bool, sent);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, this, [&request, socket] {
            request += socket->readAll();
            if (request.contains("}")) {
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    });

    TEventTracker tracker;
    tracker.setServiceUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/events").arg(server.serverPort())));
    tracker.setServiceKey(key);
    tracker.setEnabled(enabled);
    tracker.setDev(true);
    tracker.setMachineId(QStringLiteral("machine-1"));
    // Asked before any event is tracked, so the answer has to follow from the settings alone.
    QCOMPARE(tracker.isSending(), sent);
    tracker.track(QStringLiteral("CLI Started"), {{QStringLiteral("files_total"), qint64(3)}});

    if (!sent) {
        // The wait runs the event loop, which gives a wrongly sent request the chance to arrive
        // before the buffer is checked.
        QTest::qWait(200);
        QVERIFY(request.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(request.contains("}"), 5000);
    QVERIFY(request.startsWith("POST /events "));
    QVERIFY(request.contains("X-Api-Key: k-123"));
    // The body starts four bytes after the start of the blank-line marker, which is two CR LF
    // pairs.
    const QJsonObject body = QJsonDocument::fromJson(request.mid(request.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(body.value(QLatin1String("event")).toString(), QStringLiteral("CLI Started"));
    QCOMPARE(body.value(QLatin1String("machine_id")).toString(), QStringLiteral("machine-1"));
    QCOMPARE(body.value(QLatin1String("dev")).toBool(), true);
    QCOMPARE(body.value(QLatin1String("properties")).toObject().value(QLatin1String("files_total")).toInt(), 3);
}

// Three lines are expected because the test makes three calls, two to track and one to
// trackBacktrace.
void tst_EventTracker::traceHoldsWhatIsSent_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("lines");
    QTest::newRow("tracking on") << true << 3;
    QTest::newRow("tracking off") << false << 0;
}

// Without any service (this build), each event that passes the switch is in
// the trace at once, and none while tracking is off.
void tst_EventTracker::traceHoldsWhatIsSent()
{
    QFETCH(bool, enabled);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("events.jsonl"));
    // Set before the tracker is constructed, so the path is there however early it is read.
    qputenv("VORNE_EVENT_TRACE", trace.toLocal8Bit());
    TEventTracker tracker;
    tracker.setServiceKey(QString());
    tracker.setEnabled(enabled);
    tracker.track(QStringLiteral("Application Started"),
                  {{QStringLiteral("os"), QStringLiteral("Linux 12")}, {QStringLiteral("max_cpu_memory"), QStringLiteral("31.2")}});
    tracker.trackBacktrace(QStringLiteral("Application Launches"), {{QStringLiteral("appVersion"), QStringLiteral("1.1.0.2b")}});
    tracker.track(QStringLiteral("Application Closed"));
    qunsetenv("VORNE_EVENT_TRACE");

    // No event loop runs between the calls and this read, so a tracker that put off writing the
    // trace would fail here.
    const QList<QJsonObject> written = traceLines(trace);
    QCOMPARE(written.size(), lines);
    if (!lines)
        return;
    QCOMPARE(written.at(0).value(QLatin1String("name")).toString(), QStringLiteral("Application Started"));
    const QJsonObject properties = written.at(0).value(QLatin1String("properties")).toObject();
    QCOMPARE(properties.value(QLatin1String("os")).toString(), QStringLiteral("Linux 12"));
    QCOMPARE(properties.value(QLatin1String("max_cpu_memory")).toString(), QStringLiteral("31.2"));
    QCOMPARE(written.at(1).value(QLatin1String("name")).toString(), QStringLiteral("Application Launches"));
    QCOMPARE(written.at(1).value(QLatin1String("properties")).toObject().value(QLatin1String("appVersion")).toString(),
             QStringLiteral("1.1.0.2b"));
    QCOMPARE(written.at(2).value(QLatin1String("name")).toString(), QStringLiteral("Application Closed"));
    // An event tracked without properties still carries that key, and the line holds nothing
    // beyond the two. QJsonObject returns its keys sorted.
    QCOMPARE(written.at(2).keys(), QStringList({QStringLiteral("name"), QStringLiteral("properties")}));
}

void tst_EventTracker::backtraceOnlyWhileEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

// No service key is set here, so the backtrace address and the switch must be enough for the
// request to go out.
void tst_EventTracker::backtraceOnlyWhileEnabled()
{
    QFETCH(bool, enabled);
    Receiver crashService(this);
    TEventTracker tracker;
    tracker.setBacktraceUrl(crashService.url("/launch"));
    tracker.setEnabled(enabled);
    tracker.trackBacktrace(QStringLiteral("Application Launches"), {{QStringLiteral("appVersion"), QStringLiteral("1.1.0.2b")}});
    if (!enabled) {
        QTest::qWait(300);
        QVERIFY(crashService.received.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(crashService.received.endsWith("}"), 5000);
    QVERIFY(crashService.received.startsWith("POST /launch "));
    const QJsonObject body = QJsonDocument::fromJson(crashService.received.mid(crashService.received.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(body.value(QLatin1String("event")).toString(), QStringLiteral("Application Launches"));
}

void tst_EventTracker::featuresFromTheFlagFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flags.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two entries are objects with a key and a payload, while the third is a bare string. The
    // checks below expect that string as a map too, with "off" under "key".
    file.write(R"({"sampleimages": {"key": "on", "payload": null}, "filtertips": {"key": "on", "payload": {"Denoise": [1]}},
                  "headerhelp": "off"})");
    // Closing flushes the text to disk before the tracker reads the file by its path.
    file.close();
    qputenv("VORNE_FEATURE_FLAGS", path.toLocal8Bit());
    TEventTracker tracker;
    tracker.setFeaturesUrl(QUrl());
    QSignalSpy changes(&tracker, &TEventTracker::featuresChanged);
    tracker.getFeatures(QStringLiteral("machine-1"));
    // The answer comes later, as the service's would.
    QCOMPARE(changes.count(), 0);
    QTRY_COMPARE(changes.count(), 1);
    const QVariantMap features = tracker.features();
    // QVariantMap keeps its keys sorted, so the expected order is alphabetical and not that of the
    // file.
    QCOMPARE(features.keys(), QStringList({"filtertips", "headerhelp", "sampleimages"}));
    QCOMPARE(features.value(QStringLiteral("sampleimages")).toMap().value(QStringLiteral("key")).toString(), QStringLiteral("on"));
    QCOMPARE(features.value(QStringLiteral("headerhelp")).toMap().value(QStringLiteral("key")).toString(), QStringLiteral("off"));
    QCOMPARE(features.value(QStringLiteral("filtertips")).toMap().value(QStringLiteral("payload")).toMap().value(QStringLiteral("Denoise")).toList().size(), 1);

    // The same answer again changes nothing; a missing file neither.
    tracker.getFeatures(QStringLiteral("machine-1"));
    // Gives the delayed answer time to arrive; the count must stay at 1 because the features are
    // the same.
    QTest::qWait(50);
    QCOMPARE(changes.count(), 1);
    qputenv("VORNE_FEATURE_FLAGS", dir.filePath(QStringLiteral("missing.json")).toLocal8Bit());
    // Must come before the call that warns. It also makes the test fail if the warning never
    // appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not read the feature flags file"));
    tracker.getFeatures(QStringLiteral("machine-1"));
    QTest::qWait(50);
    QCOMPARE(changes.count(), 1);
    qunsetenv("VORNE_FEATURE_FLAGS");
}

void tst_EventTracker::featuresFromTheService()
{
    Receiver service(this, R"({"welcomemodal": {"key": "on", "payload": null}})");
    TEventTracker tracker;
    tracker.setServiceKey(QStringLiteral("k-9"));
    tracker.setFeaturesUrl(service.url("/flags"));
    QSignalSpy changes(&tracker, &TEventTracker::featuresChanged);
    tracker.getFeatures(QStringLiteral("machine-7"));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
    // The space after the value ends the request target, so machine_id has to be the only query
    // item.
    QVERIFY(service.received.startsWith("GET /flags?machine_id=machine-7 "));
    QVERIFY(service.received.contains("X-Api-Key: k-9"));
    QCOMPARE(tracker.features().value(QStringLiteral("welcomemodal")).toMap().value(QStringLiteral("key")).toString(),
             QStringLiteral("on"));
}

// A repair needs the switch, a key and an old identity. Each row after the first takes away
// exactly one of them.
void tst_EventTracker::identityRepair_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("uniqueId");
    QTest::addColumn<bool>("repaired");
    QTest::newRow("sent") << true << true << QStringLiteral("old-id") << true;
    QTest::newRow("tracking off") << false << true << QStringLiteral("old-id") << false;
    QTest::newRow("no service") << true << false << QStringLiteral("old-id") << false;
    QTest::newRow("no old identity") << true << true << QString() << false;
}

void tst_EventTracker::identityRepair()
{
    QFETCH(bool, enabled);
    QFETCH(bool, configured);
    QFETCH(QString, uniqueId);
    QFETCH(bool, repaired);
    Receiver service(this);
    TEventTracker tracker;
    // The address is set in every row, so "configured" varies the key alone.
    tracker.setServiceUrl(service.url("/events"));
    tracker.setServiceKey(configured ? QStringLiteral("k-1") : QString());
    tracker.setEnabled(enabled);
    // The returned value is held to the same column as the arrival of the request, so the two
    // cannot disagree.
    QCOMPARE(tracker.repairUserIdentity(QStringLiteral("machine-3"), QStringLiteral("a@b.c"), uniqueId), repaired);
    if (!repaired) {
        QTest::qWait(200);
        QVERIFY(service.received.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(service.received.endsWith("}"), 5000);
    const QJsonObject body = QJsonDocument::fromJson(service.received.mid(service.received.indexOf("\r\n\r\n") + 4)).object();
    // The new identity travels as machine_id at the top level and the old one as previous_id among
    // the properties.
    QCOMPARE(body.value(QLatin1String("machine_id")).toString(), QStringLiteral("machine-3"));
    QCOMPARE(body.value(QLatin1String("properties")).toObject().value(QLatin1String("previous_id")).toString(),
             QStringLiteral("old-id"));
}

// Runs on a QCoreApplication, which supplies the event loop the sockets need without requiring a
// display.
QTEST_GUILESS_MAIN(tst_EventTracker)
#include "tst_eventtracker.moc"
