// Usage events leave the machine only when the tracker is enabled and the
// event service is configured; then each one is posted as JSON.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "TEventTracker.h"

class tst_EventTracker : public QObject
{
    Q_OBJECT

private slots:
    void sendsOnlyWhenEnabledAndConfigured_data();
    void sendsOnlyWhenEnabledAndConfigured();
};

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
    QCOMPARE(tracker.isSending(), sent);
    tracker.track(QStringLiteral("CLI Started"), {{QStringLiteral("files_total"), qint64(3)}});

    if (!sent) {
        QTest::qWait(200);
        QVERIFY(request.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(request.contains("}"), 5000);
    QVERIFY(request.startsWith("POST /events "));
    QVERIFY(request.contains("X-Api-Key: k-123"));
    const QJsonObject body = QJsonDocument::fromJson(request.mid(request.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(body.value(QLatin1String("event")).toString(), QStringLiteral("CLI Started"));
    QCOMPARE(body.value(QLatin1String("machine_id")).toString(), QStringLiteral("machine-1"));
    QCOMPARE(body.value(QLatin1String("dev")).toBool(), true);
    QCOMPARE(body.value(QLatin1String("properties")).toObject().value(QLatin1String("files_total")).toInt(), 3);
}

QTEST_GUILESS_MAIN(tst_EventTracker)
#include "tst_eventtracker.moc"
