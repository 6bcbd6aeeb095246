// The single-instance channel and the requests that travel over it: frames,
// the per-user socket, the connect-or-listen decision, the answer a later
// instance waits for, and how the running instance checks a request before
// any of its paths is used.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "TIntegrations.h"
#include "TIntercom.h"

namespace {

// Gives the four length bytes of a frame and no body, so a test can announce lengths that
// IntercomFrames::encode() refuses to produce. header(4) is the bytes 00 00 00 04, whatever the
// byte order of the machine.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

// Runs code on a thread with an event loop of its own: the running instance
// must answer while the later one blocks in waitForContinue().
class WorkerThread
{
public:
    // Functions run in the thread their context object belongs to, so m_context has to move before
    // run() can use it.
    WorkerThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    // The event loop must have ended before the members go: destroying a QThread that is still
    // running aborts the program. Objects created through run() have to be deleted through run()
    // first, while the loop still handles events.
    ~WorkerThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    // The caller blocks until the function has returned, so lambdas may capture the test's locals
    // by reference and the test can read the results right afterwards. Calling this from the
    // worker thread itself would deadlock.
    template <typename F> void run(F function)
    {
        QMetaObject::invokeMethod(&m_context, function, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

// A socket file that nobody listens on, as a killed instance leaves it.
bool makeStaleSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a small fixed size. The >= keeps one byte for the terminating zero, which the
    // zeroed struct already supplies.
    if (size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() alone creates the socket file. Without listen() a connection to it is refused, and
    // closing the descriptor leaves the file in place.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// The one-byte default is not a valid image, so the rows that expect such a file to be accepted
// rest on its name and file type, not on its content. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The surroundings in which serverPath() has to choose a folder; serverPathIsPerUserAndPrivate()
// builds each one before it asks for the path.
enum class Folders { Runtime, NoRuntime, OpenRuntime, TempFolderOpen, TempFolderLink, NameWithSlash };

enum class Peer { Silent, Closes, OtherAnswer };

} // namespace

// QFETCH and addColumn carry their values in a QVariant, which needs the enums registered as
// metatypes. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Folders)
Q_DECLARE_METATYPE(Peer)

class TestIntercom : public QObject
{
    Q_OBJECT

private slots:
    // A stand-alone launch has no host: it takes DNG results and a changed
    // size, and names no host and no loading status.
    void standAloneHostFacts()
    {
        const TIntegrations integrations(QStringList{QStringLiteral("/usr/bin/program")});
        QCOMPARE(integrations.isPluginMode(), false);
        // The properties are read by name through the meta-object. A renamed property still
        // compiles here and shows up only as an invalid QVariant that fails the comparison.
        QCOMPARE(integrations.property("isDngSupported"), QVariant(true));
        QCOMPARE(integrations.property("resizingSupported"), QVariant(true));
        QCOMPARE(integrations.property("loadingStatus"), QVariant(QString()));
        QCOMPARE(integrations.property("pluginTrackingID"), QVariant(QString()));
    }

    // Qt Test calls this before each test function and again for each data row, so every row
    // starts with an empty folder and a free socket name.
    void init()
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_savedTemp = qgetenv("TMPDIR");
        m_base = std::make_unique<QTemporaryDir>();
        QVERIFY(m_base->isValid());
        // A private runtime folder and a name of this test's own, so that
        // nothing here meets a program the user runs.
        const QString runtime = m_base->path() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(runtime));
        // mkpath() leaves the mode to the umask. The folder must be open to its owner alone,
        // because serverPath() passes over a runtime folder that others can enter, as the
        // OpenRuntime row shows.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // The process id keeps two test runs at the same time from sharing a socket name.
        qputenv(TIntercom::nameVariable, "tst-intercom-" + QByteArray::number(QCoreApplication::applicationPid()));
    }

    void cleanup()
    {
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        // qgetenv() returns an empty array for an unset variable, so an empty saved value is put
        // back by unsetting TMPDIR.
        if (m_savedTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTemp);
        qunsetenv(TIntercom::nameVariable);
        // Some tests make the fixture folder the current one. Leaving it first keeps the process
        // from standing in a folder that the reset below deletes.
        QDir::setCurrent(QDir::rootPath());
        m_base.reset();
    }

    void frameReader_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("byteByByte");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<bool>("failed");

        // The stream covers plain text, an empty message and multi-byte text. The bodies take 16,
        // 0 and 7 bytes, with four bytes of length before each: 35 bytes, so the byte-by-byte row
        // appends 35 times.
        const QByteArray three = IntercomFrames::encode(QStringLiteral("plugin:files::[]"))
            + IntercomFrames::encode(QString()) + IntercomFrames::encode(QStringLiteral("äß€"));
        const QStringList threeFrames{QStringLiteral("plugin:files::[]"), QString(), QStringLiteral("äß€")};
        QTest::newRow("whole") << three << false << threeFrames << false;
        QTest::newRow("byte by byte") << three << true << threeFrames << false;
        // The length alone decides: the reader must fail at once instead of reserving memory or
        // waiting for a body that large.
        QTest::newRow("4 GB announced") << header(0xFFFFFFFFu) + "abc" << false << QStringList() << true;
        QTest::newRow("one byte over the cap") << header(IntercomFrames::maxBytes + 1) << false << QStringList() << true;
        // A length equal to the cap is allowed. With 1000 body bytes there is no frame yet and no
        // failure either, since the rest may still arrive.
        QTest::newRow("at the cap, body still coming")
            << header(IntercomFrames::maxBytes) + QByteArray(1000, 'a') << false << QStringList() << false;
        // C3 opens a two-byte sequence, but 28 cannot continue one, so a body of the announced
        // length is still refused.
        QTest::newRow("not UTF-8") << header(2) + "\xC3\x28" << false << QStringList() << true;
        // The frame before the fault is delivered. The sound frame "b" behind it is not, because a
        // stream whose length field is wrong has no known place where the next frame starts.
        QTest::newRow("good frame, then a broken one")
            << IntercomFrames::encode(QStringLiteral("a")) + header(0x7FFFFFFFu) + IntercomFrames::encode(QStringLiteral("b"))
            << true << QStringList{QStringLiteral("a")} << true;
    }

    void frameReader()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, byteByByte);
        QFETCH(QStringList, frames);
        QFETCH(bool, failed);

        IntercomFrames::Reader reader;
        QStringList got;
        const qsizetype step = byteByByte ? 1 : stream.size();
        for (qsizetype at = 0; at < stream.size(); at += step) {
            reader.append(stream.mid(at, step));
            // One append can complete several frames, so the reader is drained until it returns
            // nullopt. An empty message is an optional that holds an empty string; it counts as
            // true and does not end the loop.
            while (const std::optional<QString> frame = reader.next())
                got.append(*frame);
        }
        QCOMPARE(got, frames);
        QCOMPARE(reader.failed(), failed);
    }

    void frameEncoding()
    {
        // An empty message is a bare length of zero. It must stay distinct from the empty byte
        // array that encode() returns when it refuses a message.
        QCOMPARE(IntercomFrames::encode(QString()), header(0));
        // Three characters, four bytes: "ä" takes two in UTF-8, and the length field has to count
        // bytes.
        QCOMPARE(IntercomFrames::encode(QStringLiteral("ä/b")), header(4) + "\xC3\xA4/b");
        // The cap applies to the body, so the largest frame is four bytes longer than maxBytes.
        // One more character makes encode() return nothing.
        const QString atCap(qsizetype(IntercomFrames::maxBytes), QLatin1Char('a'));
        QCOMPARE(IntercomFrames::encode(atCap).size(), qsizetype(IntercomFrames::maxBytes) + 4);
        QVERIFY(IntercomFrames::encode(atCap + QLatin1Char('a')).isEmpty());
        // The cap counts UTF-8 bytes, not characters.
        QVERIFY(IntercomFrames::encode(QString(qsizetype(IntercomFrames::maxBytes / 2 + 1), QChar(0xE4))).isEmpty());
    }

    void serverPathIsPerUserAndPrivate_data()
    {
        QTest::addColumn<Folders>("folders");
        QTest::addColumn<QString>("expected"); // "runtime", "temp" or "" for none
        QTest::addColumn<QString>("name");

        const QString ownName = QStringLiteral("tst-intercom-") + QString::number(QCoreApplication::applicationPid());
        QTest::newRow("runtime folder") << Folders::Runtime << QStringLiteral("runtime") << ownName;
        QTest::newRow("no runtime folder") << Folders::NoRuntime << QStringLiteral("temp") << ownName;
        QTest::newRow("runtime folder open to others") << Folders::OpenRuntime << QStringLiteral("temp") << ownName;
        QTest::newRow("temporary folder open to others") << Folders::TempFolderOpen << QString() << QString();
        QTest::newRow("temporary folder is a link") << Folders::TempFolderLink << QString() << QString();
        // A name with a slash could lead out of the private folder, so it is dropped for a fixed
        // one while the runtime folder is still used.
        QTest::newRow("name with a slash") << Folders::NameWithSlash << QStringLiteral("runtime")
                                           << QStringLiteral("vorne-didiv-zidi-intercom");
    }

    void serverPathIsPerUserAndPrivate()
    {
        QFETCH(Folders, folders);
        QFETCH(QString, expected);
        QFETCH(QString, name);

        const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
        const QString temp = m_base->path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temp));
        qputenv("TMPDIR", QFile::encodeName(temp));
        // This has to spell the fallback folder exactly as serverPath() builds it. In the
        // NoRuntime and OpenRuntime rows the test does not create it, so the checks below also
        // show that serverPath() makes it with mode 0700.
        const QString userFolder = temp + QStringLiteral("/vorne-didiv-zidi-") + QString::number(::getuid());

        switch (folders) {
        case Folders::Runtime:
            break;
        case Folders::NoRuntime:
            qunsetenv("XDG_RUNTIME_DIR");
            break;
        case Folders::OpenRuntime:
            // chmod() is not subject to the umask, so the folder really gets all the permission
            // bits; a mode given at creation could be narrowed.
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0777) == 0);
            break;
        case Folders::TempFolderOpen:
            qunsetenv("XDG_RUNTIME_DIR");
            QVERIFY(QDir().mkpath(userFolder));
            QVERIFY(::chmod(QFile::encodeName(userFolder).constData(), 0777) == 0);
            break;
        case Folders::TempFolderLink:
            qunsetenv("XDG_RUNTIME_DIR");
            // The link leads to a real folder with mode 0700. Only the link itself can therefore
            // be the reason for the refusal, not the mode of its target.
            QVERIFY(QFile::link(runtime, userFolder));
            break;
        case Folders::NameWithSlash:
            qputenv(TIntercom::nameVariable, "../elsewhere");
            break;
        }

        const QString path = TIntercom::serverPath();
        if (expected.isEmpty()) {
            QVERIFY2(path.isEmpty(), qPrintable(path));
            // Without a private place there is no channel: the launch goes
            // on on its own and never waits.
            TIntercom intercom(nullptr);
            QVERIFY(!intercom.isServer());
            QVERIFY(!intercom.send(QStringLiteral("plugin:files::[]"), 1000));
            QVERIFY(intercom.waitForContinue());
            return;
        }
        const QString folder = expected == QLatin1String("runtime") ? runtime : userFolder;
        QCOMPARE(path, folder + QLatin1Char('/') + name);
        struct stat info {};
        // lstat() does not follow links, so S_ISDIR holds only for a real folder in this place.
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &info) == 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0700));

        TIntercom intercom(nullptr);
        QVERIFY(intercom.isServer());
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &info) == 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        // Only the bits for group and others are checked; the owner's bits may be whatever the
        // system gives a new socket.
        QCOMPARE(info.st_mode & 0077, mode_t(0));
    }

    void staleSocketIsReplaced()
    {
        const QString path = TIntercom::serverPath();
        // The leftover file blocks a plain bind to the same path, so the new instance has to find
        // out that nobody answers there and remove it before it can listen.
        QVERIFY(makeStaleSocket(path));
        QVERIFY(QFile::exists(path));

        TIntercom intercom(nullptr);
        QVERIFY(intercom.isServer());
        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(2000));
    }

    void liveSocketIsKept()
    {
        // A server that does not serve (a running instance that hangs) still
        // owns its socket: a later launch connects and removes nothing.
        QLocalServer hung;
        // No event loop runs here, so the server never accepts anything. Clients can still
        // connect, because the system queues connections for a listening socket.
        QVERIFY(hung.listen(TIntercom::serverPath()));
        {
            // The inner scope ends this launch before the check below, so its destructor is
            // covered too: an instance that is not the server must leave the socket file alone.
            TIntercom intercom(nullptr);
            QVERIFY(!intercom.isServer());
        }
        QLocalSocket client;
        client.connectToServer(TIntercom::serverPath());
        QVERIFY(client.waitForConnected(2000));
    }

    void laterInstanceHandsOverAndEnds_data()
    {
        QTest::addColumn<QStringList>("messages");
        // Without any request the later launch must still be told to end.
        QTest::newRow("no request") << QStringList();
        QTest::newRow("one request") << QStringList{QStringLiteral("plugin:files::[\"/a.jpg\"]")};
        QTest::newRow("two requests") << QStringList{QStringLiteral("first"), QStringLiteral("zweite ä")};
    }

    void laterInstanceHandsOverAndEnds()
    {
        QFETCH(QStringList, messages);

        WorkerThread worker;
        TIntercom *primary = nullptr;
        QMutex mutex;
        QStringList received;
        worker.run([&] {
            // Created inside the worker, so the object belongs to that thread and its signal
            // arrives there, while the test thread blocks in the calls of the later launch.
            primary = new TIntercom(nullptr);
            QObject::connect(primary, &TIntercom::mergeInstance, primary, [&](const QString &message) {
                // The list is filled in the worker thread and read by receivedNow() in the test
                // thread.
                QMutexLocker locker(&mutex);
                received.append(message);
            });
        });
        QVERIFY(primary->isServer());

        {
            // waitForContinue() returns false when the running instance has taken over, which
            // means that this launch should end.
            TIntercom later(nullptr);
            QVERIFY(!later.isServer());
            for (const QString &message : messages)
                QVERIFY(later.send(message, 5000));
            QVERIFY(!later.waitForContinue());
        }
        // The requests reach the running instance's own thread after the
        // answer, in the order they were sent.
        const auto receivedNow = [&] {
            QMutexLocker locker(&mutex);
            return received;
        };
        QTRY_COMPARE(receivedNow(), messages);

        // Ending the running instance gives the channel up: the next launch
        // owns it.
        worker.run([&] { delete primary; });
        QVERIFY(!QFile::exists(TIntercom::serverPath()));
        TIntercom next(nullptr);
        QVERIFY(next.isServer());
    }

    void laterInstanceGoesOnWithoutAnAnswer_data()
    {
        QTest::addColumn<Peer>("peer");
        QTest::newRow("running instance hangs") << Peer::Silent;
        QTest::newRow("running instance closes the connection") << Peer::Closes;
        QTest::newRow("running instance says something else") << Peer::OtherAnswer;
    }

    void laterInstanceGoesOnWithoutAnAnswer()
    {
        QFETCH(Peer, peer);

        WorkerThread worker;
        QLocalServer *server = nullptr;
        worker.run([&] {
            server = new QLocalServer;
            server->listen(TIntercom::serverPath());
            // With no handler connected the connection is taken and never read, so the later
            // launch gets neither an answer nor a disconnect.
            if (peer == Peer::Silent)
                return;
            QObject::connect(server, &QLocalServer::newConnection, server, [server, peer] {
                QLocalSocket *socket = server->nextPendingConnection();
                if (peer == Peer::Closes) {
                    socket->disconnectFromServer();
                    return;
                }
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                    // The empty frame marks the end of a launch's requests, so the peer replies
                    // only after it. The reply is a valid frame, but its text is not exitAnswer
                    // and must not end the launch.
                    if (socket->readAll().endsWith(header(0)))
                        socket->write(IntercomFrames::encode(QStringLiteral("continue")));
                });
            });
        });
        QVERIFY(server->isListening());

        TIntercom later(nullptr);
        QVERIFY(!later.isServer());
        // A peer that closes at once may do so before or after the request is written, so either
        // result of send() is right in that row.
        QVERIFY(later.send(QStringLiteral("plugin:files::[]"), 5000) || peer == Peer::Closes);
        // Bounded by continueTimeoutMs: a hang here fails the test by its
        // time-out.
        QVERIFY(later.waitForContinue());

        // The server and its sockets belong to the worker thread and have to go before its event
        // loop stops.
        worker.run([&] { delete server; });
    }

    void brokenPeerIsCutOff_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("4 GB announced") << header(0xFFFFFFFFu) + QByteArray(64, 'a');
        QTest::newRow("one byte over the cap") << header(IntercomFrames::maxBytes + 1);
        // The literal is split because "\xFFb" would be read as one longer hex escape. The body is
        // the three bytes 61 FF 62, and the empty frame after it would draw an answer if the
        // reader merely skipped the bad one.
        QTest::newRow("not UTF-8") << header(3) + "a\xFF" "b" + header(0);
    }

    void brokenPeerIsCutOff()
    {
        QFETCH(QByteArray, bytes);

        TIntercom primary(nullptr);
        QVERIFY(primary.isServer());
        QSignalSpy merged(&primary, &TIntercom::mergeInstance);

        QLocalSocket broken;
        broken.connectToServer(TIntercom::serverPath());
        QVERIFY(broken.waitForConnected(2000));
        broken.write(bytes);
        // The macro keeps handling events while it polls, so the disconnect can be noticed in this
        // same thread.
        QTRY_COMPARE_WITH_TIMEOUT(broken.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(broken.readAll(), QByteArray()); // no answer either
        QCOMPARE(merged.count(), 0);

        // The next peer is served as usual.
        QLocalSocket good;
        good.connectToServer(TIntercom::serverPath());
        QVERIFY(good.waitForConnected(2000));
        // A request followed by the empty frame is the whole exchange a later launch makes. Only
        // the request comes out as mergeInstance, so the count below is 1 and not 2.
        good.write(IntercomFrames::encode(QStringLiteral("plugin:files::[]")) + IntercomFrames::encode(QString()));
        QByteArray answer;
        // Each poll appends what has arrived, since the answer may come in pieces. The four length
        // bytes and at least four of the body must be there before the comparison.
        QTRY_VERIFY_WITH_TIMEOUT((answer += good.readAll()).size() >= 8, 5000);
        QCOMPARE(answer, IntercomFrames::encode(QString::fromLatin1(TIntercom::exitAnswer)));
        QTRY_COMPARE(merged.count(), 1);
        QCOMPARE(merged.at(0).at(0).toString(), QStringLiteral("plugin:files::[]"));
    }

    // The running instance answers a later launch while its own thread is
    // busy for longer than the later launch waits; the request reaches it
    // once that thread is free again.
    void answersWhileItsThreadIsBusy()
    {
        TIntercom primary(nullptr);
        QVERIFY(primary.isServer());
        QSignalSpy merged(&primary, &TIntercom::mergeInstance);
        // Starts at -1, so a launch that never got as far as storing a result cannot pass for one
        // that was told to end, which stores 0.
        std::atomic_int goOn{-1};
        std::unique_ptr<QThread> later(QThread::create([&goOn] {
            TIntercom intercom(nullptr);
            const bool sent = !intercom.isServer() && intercom.send(QStringLiteral("plugin:files::[]"), 5000);
            goOn = sent ? int(intercom.waitForContinue()) : 2;
        }));
        later->start();
        // This thread handles no events until the later launch has ended.
        QVERIFY2(later->wait(TIntercom::continueTimeoutMs * 3), "the later launch did not end");
        QCOMPARE(goOn.load(), 0); // 1: it went on without an answer; 2: nothing sent
        // The answer has been given, yet the signal is still pending: this thread has handled no
        // events so far. The polling check that follows runs them and lets the request through.
        QCOMPARE(merged.count(), 0);
        QTRY_COMPARE(merged.count(), 1);
        QCOMPARE(merged.at(0).at(0).toString(), QStringLiteral("plugin:files::[]"));
    }

    void handOffQuestions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files"); // relative to the fixture folder

        QTest::newRow("no arguments") << QStringList() << QStringList();
        QTest::newRow("options and words") << QStringList{QStringLiteral("--someFlag"), QStringLiteral("ünïcode")}
                                           << QStringList();
        QTest::newRow("one image, relative") << QStringList{QStringLiteral("a.jpg")} << QStringList{QStringLiteral("a.jpg")};
        // Two of the six arguments remain, in their order. notes.txt has an unsupported extension,
        // missing.jpg does not exist, folder.jpg is a folder and --recover is an option.
        QTest::newRow("images in order among other things")
            << QStringList{QStringLiteral("raw.NEF"), QStringLiteral("notes.txt"), QStringLiteral("missing.jpg"),
                           QStringLiteral("folder.jpg"), QStringLiteral("--recover"), QStringLiteral("./a.jpg")}
            << QStringList{QStringLiteral("raw.NEF"), QStringLiteral("a.jpg")};
    }

    void handOffQuestions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);

        const QString dir = m_base->path();
        QVERIFY(writeFile(dir + QStringLiteral("/a.jpg")));
        QVERIFY(writeFile(dir + QStringLiteral("/raw.NEF")));
        QVERIFY(writeFile(dir + QStringLiteral("/notes.txt")));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.jpg")));
        // Relative arguments are resolved against the current folder, so it has to be set before
        // TIntegrations is built.
        QVERIFY(QDir::setCurrent(dir));

        const TIntegrations integrations(QStringList{QStringLiteral("/usr/bin/program")} + arguments);
        const bool expected = !files.isEmpty();
        QCOMPARE(integrations.hasIntegration(), expected);
        QCOMPARE(integrations.canMergeInstance(), expected);
        QCOMPARE(integrations.mergableInstanceKey(), expected ? QStringLiteral("files") : QString());
        if (!expected) {
            QVERIFY(integrations.mergePayload().isEmpty());
            return;
        }
        QStringList absolute;
        for (const QString &file : files)
            absolute.append(dir + QLatin1Char('/') + file);
        // The payload is compact JSON with absolute, cleaned paths: "./a.jpg" appears as the
        // fixture folder followed by "/a.jpg". The later launch must resolve them, since the
        // running instance may have another current folder.
        QCOMPARE(integrations.mergePayload(),
                 QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(absolute)).toJson(QJsonDocument::Compact)));
        // What a later launch sends is what the running instance accepts.
        TIntegrations running(QStringList{QStringLiteral("/usr/bin/program")});
        QSignalSpy added(&running, &TIntegrations::pluginImagesAdded);
        // Puts the message together from prefix, key, "::" and payload, so a change of format on
        // either the sending or the receiving side fails here.
        running.mergeInstance(QStringLiteral("plugin:") + integrations.mergableInstanceKey() + QStringLiteral("::")
                              + integrations.mergePayload());
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toStringList(), absolute);
    }

    void peerRequestIsValidated_data()
    {
        QTest::addColumn<QString>("message"); // "@" stands for the fixture folder
        QTest::addColumn<QStringList>("accepted");

        const QStringList good{QStringLiteral("@/good.jpg")};
        QTest::newRow("good") << QStringLiteral(R"(plugin:files::["@/good.jpg"])") << good;
        QTest::newRow("two, upper-case extension")
            << QStringLiteral(R"(plugin:files::["@/good.jpg","@/Photo.PNG"])")
            << QStringList{QStringLiteral("@/good.jpg"), QStringLiteral("@/Photo.PNG")};
        // folder.jpg exists as a folder, so the path is valid as written; what is reported is the
        // cleaned form without the "..".
        QTest::newRow("dot-dot resolved") << QStringLiteral(R"(plugin:files::["@/folder.jpg/../good.jpg"])") << good;
        // The link is accepted and reported under its own path, not under that of its target.
        QTest::newRow("link to an image") << QStringLiteral(R"(plugin:files::["@/link.jpg"])")
                                          << QStringList{QStringLiteral("@/link.jpg")};
        QTest::newRow("wrong prefix") << QStringLiteral(R"(plugins:files::["@/good.jpg"])") << QStringList();
        QTest::newRow("no prefix") << QStringLiteral(R"(["@/good.jpg"])") << QStringList();
        QTest::newRow("wrong key") << QStringLiteral(R"(plugin:other::["@/good.jpg"])") << QStringList();
        QTest::newRow("key in another case") << QStringLiteral(R"(plugin:FILES::["@/good.jpg"])") << QStringList();
        QTest::newRow("not JSON") << QStringLiteral(R"(plugin:files::@/good.jpg)") << QStringList();
        QTest::newRow("JSON object") << QStringLiteral(R"(plugin:files::{"path":"@/good.jpg"})") << QStringList();
        QTest::newRow("empty array") << QStringLiteral("plugin:files::[]") << QStringList();
        // One entry of the wrong type voids the whole request, including the good path before it.
        QTest::newRow("not a string") << QStringLiteral(R"(plugin:files::["@/good.jpg",1])") << QStringList();
        QTest::newRow("relative path") << QStringLiteral(R"(plugin:files::["good.jpg"])") << QStringList();
        QTest::newRow("missing file") << QStringLiteral(R"(plugin:files::["@/missing.jpg"])") << QStringList();
        QTest::newRow("a folder") << QStringLiteral(R"(plugin:files::["@/folder.jpg"])") << QStringList();
        QTest::newRow("unsupported extension") << QStringLiteral(R"(plugin:files::["@/notes.txt"])") << QStringList();
        // The name has an image extension, so only the file type can rule it out. Opening a FIFO
        // for reading blocks until somebody writes to it, which would hang the running instance.
        QTest::newRow("a FIFO") << QStringLiteral(R"(plugin:files::["@/pipe.jpg"])") << QStringList();
        QTest::newRow("one bad among good")
            << QStringLiteral(R"(plugin:files::["@/good.jpg","@/notes.txt"])") << QStringList();
    }

    void peerRequestIsValidated()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, accepted);

        const QString dir = m_base->path();
        QVERIFY(writeFile(dir + QStringLiteral("/good.jpg")));
        QVERIFY(writeFile(dir + QStringLiteral("/Photo.PNG")));
        QVERIFY(writeFile(dir + QStringLiteral("/notes.txt")));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.jpg")));
        QVERIFY(QFile::link(dir + QStringLiteral("/good.jpg"), dir + QStringLiteral("/link.jpg")));
        QVERIFY(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.jpg")).constData(), 0600) == 0);
        // A relative path must be refused even where it would name a file.
        QVERIFY(QDir::setCurrent(dir));

        TIntegrations integrations(QStringList{QStringLiteral("/usr/bin/program")});
        QSignalSpy added(&integrations, &TIntegrations::pluginImagesAdded);
        // replace() changes a string in place, so it works on a copy. The fixture folder is new
        // for each row, which is why the rows carry "@" instead of a path.
        integrations.mergeInstance(QString(message).replace(QLatin1Char('@'), dir));

        // A refused request must emit no signal at all, not one with an empty list.
        if (accepted.isEmpty()) {
            QCOMPARE(added.count(), 0);
            return;
        }
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toStringList(), accepted.replaceInStrings(QStringLiteral("@"), dir));
        QCOMPARE(added.at(0).at(1).toBool(), true);
    }

private:
    // Held by pointer so that init() can make a fresh folder for each row and cleanup() can delete
    // it, contents included, by resetting the pointer.
    std::unique_ptr<QTemporaryDir> m_base;
    QByteArray m_savedRuntime;
    QByteArray m_savedTemp;
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestIntercom)
#include "tst_intercom.moc"
