// The cloud estimates and the account's feature switches: a service is asked
// only when one is configured (here a server on the loopback address), and
// without one the local answers hold.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "TAuth.h"
#include "TCloud.h"

namespace {

// Answers each request whose body is complete with `answer` (a JSON body),
// after `delayMs`; keeps every request it saw.
class LoopbackService : public QObject
{
public:
    // The service lives in the test's own thread, so its handlers run only while the test turns
    // the event loop, as qWait and the QTRY macros do.
    explicit LoopbackService(QByteArray answer) : m_answer(std::move(answer))
    {
        // No port is given, so the system picks a free one and url() reads it back. A fixed port
        // could already be taken.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            // Each connection gathers its bytes in a buffer that outlives the single readyRead
            // call. It is freed when its socket is destroyed, which happens with m_server at the
            // latest, since the server owns its sockets.
            auto *buffer = new QByteArray;
            connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                // A request may arrive in several pieces. Without the blank line that ends the
                // headers the handler returns and waits for the next readyRead.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray lengthLine = "content-length: ";
                // Header names may come in any case, so the search runs on a lowercased copy.
                // Lowercasing keeps the byte positions, which is why the offset also fits the
                // original buffer.
                const qsizetype at = buffer->toLower().indexOf(lengthLine);
                const int length = at < 0 ? 0 : buffer->mid(at + lengthLine.size(), buffer->indexOf("\r\n", at) - at - lengthLine.size()).toInt();
                // With the headers ending at byte 120 and a body of 80, for example, 120 + 4 + 80
                // = 204 bytes are needed; the 4 is the blank line itself.
                if (buffer->size() < end + 4 + length)
                    return;
                // Stored before the delay starts, so a test can see that a request has arrived
                // while its answer is still pending.
                requests.append(*buffer);
                const QByteArray answer = m_answers.isEmpty() ? m_answer : m_answers.takeFirst();
                // The socket is the timer's context: if it is destroyed before the delay is over,
                // the answer is dropped instead of being written to a dead object.
                QTimer::singleShot(delayMs, socket, [socket, answer] {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
                    // Closing is orderly: Qt sends the bytes still waiting to be written before it
                    // disconnects.
                    socket->disconnectFromHost();
                });
            });
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    static QJsonObject body(const QByteArray &request)
    {
        // The stored requests are complete, so the blank line is there. A body that is no JSON
        // object gives an empty object, and the value checks of the caller then fail.
        return QJsonDocument::fromJson(request.mid(request.indexOf("\r\n\r\n") + 4)).object();
    }

    QList<QByteArray> requests;
    // Answers used up first, one per complete request in order of arrival; once the list is empty,
    // m_answer serves the rest.
    QList<QByteArray> m_answers;
    int delayMs = 0;

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

} // namespace

class TestWebServices : public QObject
{
    Q_OBJECT

private slots:
    void noCloudServiceNoRequestNoEstimate()
    {
        TCloud cloud;
        // This build names no cloud service.
        QVERIFY(!cloud.isConfigured());
        // The spy is attached before the call, so an estimate emitted from within getEstimate
        // would be counted too.
        QSignalSpy estimates(&cloud, &TCloud::estimateReceived);
        cloud.getEstimate(QSize(4000, 3000), QStringLiteral("Brisa"), QStringLiteral("Enhance"), 1.0, QSize(8000, 6000));
        QTest::qWait(100);
        QCOMPARE(estimates.count(), 0);
    }

    void theCloudServiceAnswersTheEstimate()
    {
        LoopbackService service(R"({"seconds": 41.6})");
        TCloud cloud;
        cloud.setServiceUrl(service.url(QStringLiteral("/estimate")));
        cloud.setToken(QStringLiteral("tok-1"));
        cloud.setVersion(QStringLiteral("1.1.0.2b"));
        QSignalSpy estimates(&cloud, &TCloud::estimateReceived);
        cloud.getEstimate(QSize(4000, 3000), QStringLiteral("Vozid Udizi V2"), QStringLiteral("Sharpen"), 0.5,
                          QSize(4000, 3000));
        QTRY_COMPARE_WITH_TIMEOUT(estimates.count(), 1, 5000);
        // The service says 41.6 and the signal carries 42: the seconds become a whole number
        // without the fraction simply being cut off.
        QCOMPARE(estimates.first().at(0).toInt(), 42);
        QCOMPARE(estimates.first().at(1).toString(), QStringLiteral("Vozid Udizi V2"));
        QCOMPARE(service.requests.size(), 1);
        const QByteArray request = service.requests.first();
        QVERIFY(request.startsWith("POST /estimate "));
        QVERIFY(request.contains("Authorization: Bearer tok-1"));
        const QJsonObject body = LoopbackService::body(request);
        QCOMPARE(body.value(QLatin1String("model")).toString(), QStringLiteral("Vozid Udizi V2"));
        QCOMPARE(body.value(QLatin1String("kind")).toString(), QStringLiteral("Sharpen"));
        QCOMPARE(body.value(QLatin1String("strength")).toDouble(), 0.5);
        QCOMPARE(body.value(QLatin1String("input_width")).toInt(), 4000);
        QCOMPARE(body.value(QLatin1String("output_height")).toInt(), 3000);
    }

    // The token may go to any host over https, but over plain http only to this machine, in
    // whichever of the three ways it is written. A scheme other than these two is refused.
    void tokenOnlyEncryptedOrLocal_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("carries");
        QTest::newRow("https") << "https://cloud.example.org/estimate" << true;
        QTest::newRow("http elsewhere") << "http://cloud.example.org/estimate" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/estimate" << true;
        QTest::newRow("http localhost") << "http://localhost/estimate" << true;
        QTest::newRow("http loopback v6") << "http://[::1]/estimate" << true;
        QTest::newRow("other scheme") << "ftp://cloud.example.org/estimate" << false;
    }

    void tokenOnlyEncryptedOrLocal()
    {
        QFETCH(QString, url);
        QFETCH(bool, carries);
        QCOMPARE(TCloud::mayCarryToken(QUrl(url)), carries);
    }

    void aRepeatedRequestWins()
    {
        LoopbackService service(R"({"seconds": 20})");
        // The first request to arrive is answered with 10 and the next with the default 20, so the
        // two replies differ.
        service.m_answers = {R"({"seconds": 10})"};
        service.delayMs = 300;
        TCloud cloud;
        cloud.setServiceUrl(service.url(QStringLiteral("/estimate")));
        QSignalSpy estimates(&cloud, &TCloud::estimateReceived);
        cloud.getEstimate(QSize(10, 10), QStringLiteral("Brisa"), QStringLiteral("Enhance"), 1.0, QSize(20, 20));
        // Waiting until the service holds the first request makes sure it is really under way,
        // with its answer 300 ms off, when the second call replaces it.
        QTRY_COMPARE_WITH_TIMEOUT(service.requests.size(), 1, 5000);
        cloud.getEstimate(QSize(10, 10), QStringLiteral("Dust-Scratch"), QStringLiteral("Restore"), 1.0, QSize(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(estimates.count(), 1, 5000);
        // Longer than the service's 300 ms delay, so a late answer to the replaced request would
        // show up as a second estimate.
        QTest::qWait(500);
        QCOMPARE(estimates.count(), 1);
        QCOMPARE(estimates.first().at(1).toString(), QStringLiteral("Dust-Scratch"));
    }

    void accountSwitches_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("on");
        QTest::newRow("no account service: run locally") << QString() << true;
        QTest::newRow("account service: its switches hold") << QStringLiteral("00000000-0000-0000-0000-000000000001")
                                                            << false;
    }

    void accountSwitches()
    {
        QFETCH(QString, key);
        QFETCH(bool, on);
        TAuth::Identity identity;
        identity.webApiKey = key;
        const TAuth auth(identity, false);
        // A switch that is absent from the map also reads as false, so the row with a key accepts
        // both a missing switch and one that is off.
        const QVariantMap features = auth.features();
        QCOMPARE(features.value(QStringLiteral("genai")).toBool(), on);
        QCOMPARE(features.value(QStringLiteral("pixvault")).toBool(), on);
        QCOMPARE(features.value(QStringLiteral("tracking")).toBool(), on);
    }

    // Without a service the simulated cloud answers from its own table,
    // about 200 ms later and in the order asked.
    void simulatedCloudEstimates_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("strength");
        QTest::addColumn<QSize>("output");
        QTest::addColumn<int>("seconds");
        // This row and the 1 MP call in simulatedCloudAnswersInCallOrder fit 20 seconds plus 6 per
        // megapixel: 24 MP gives 164 and 1 MP gives 26.
        QTest::newRow("Dudiradi ZER, 24 MP") << "Dudiradi ZER" << 1.0 << QSize(6000, 4000) << 164;
        QTest::newRow("Brisa, 96 MP") << "Brisa" << 1.0 << QSize(12000, 8000) << 414;
        QTest::newRow("dust, rounded up") << "Dust-Scratch" << 1.0 << QSize(1000, 1000) << 17;
        QTest::newRow("Vozid Udizi, strength squared") << "Vozid Udizi" << 0.5 << QSize(4000, 3000) << 64;
        QTest::newRow("Vozid Udizi V2") << "Vozid Udizi V2" << 0.75 << QSize(6000, 4000) << 195;
        // Both Brisa rows fit 30 seconds plus 4 per megapixel, 414 for 96 MP and 34 for 1 MP,
        // though this one halves the strength.
        QTest::newRow("strength is for Vozid Udizi only") << "Brisa" << 0.5 << QSize(1000, 1000) << 34;
    }
    void simulatedCloudEstimates()
    {
        QFETCH(QString, model);
        QFETCH(double, strength);
        QFETCH(QSize, output);
        QFETCH(int, seconds);
        TCloud cloud;
        QSignalSpy estimates(&cloud, &TCloud::estimateReceived);
        cloud.getEstimate(QSize(3000, 2000), model, QStringLiteral("Enhance"), strength, output);
        // The answer must not come from within the call itself; callers may rely on getEstimate
        // returning first.
        QCOMPARE(estimates.count(), 0);
        QVERIFY(estimates.wait(2000));
        QCOMPARE(estimates.count(), 1);
        QCOMPARE(estimates.first().at(0).toInt(), seconds);
        QCOMPARE(estimates.first().at(1).toString(), model);
        QCOMPARE(estimates.first().at(2).toString(), QStringLiteral("Enhance"));
    }

    void simulatedCloudAnswersInCallOrder()
    {
        TCloud cloud;
        QSignalSpy estimates(&cloud, &TCloud::estimateReceived);
        // Has to be set before the call that logs. Qt Test also fails the test if this exact
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, "No cloud estimate for the model Unknown");
        cloud.getEstimate(QSize(100, 100), QStringLiteral("Vozid Udizi V2"), QStringLiteral("Sharpen"), 1.0, QSize(1000, 1000));
        cloud.getEstimate(QSize(100, 100), QStringLiteral("Unknown"), QStringLiteral("Enhance"), 1.0, QSize(1000, 1000));
        cloud.getEstimate(QSize(100, 100), QStringLiteral("Dudiradi ZER"), QStringLiteral("Enhance"), 1.0, QSize(1000, 1000));
        // A fixed wait instead of one that ends at the second estimate, so that an unwanted third
        // would be counted. Here a later call does not replace an earlier one, unlike with a
        // configured service.
        QTest::qWait(1000);
        QCOMPARE(estimates.count(), 2);
        QCOMPARE(estimates.at(0).at(1).toString(), QStringLiteral("Vozid Udizi V2"));
        QCOMPARE(estimates.at(0).at(0).toInt(), 70);
        QCOMPARE(estimates.at(1).at(1).toString(), QStringLiteral("Dudiradi ZER"));
        QCOMPARE(estimates.at(1).at(0).toInt(), 26);
    }
};

QTEST_GUILESS_MAIN(TestWebServices)
#include "tst_webservices.moc"
