#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QCoreApplication;
class QLocalServer;
class QLocalSocket;
class QThread;

// Frames of the single-instance channel: a 4-byte big-endian length, then
// that many bytes of UTF-8 text. A frame never holds more than maxBytes, so
// a peer that announces more is cut off before anything is allocated.
namespace IntercomFrames {

inline constexpr quint32 maxBytes = 1u << 20;

// The frame of a text; empty when the text is longer than maxBytes in UTF-8.
QByteArray encode(const QString &text);

// Cuts a byte stream into frames.
class Reader
{
public:
    void append(const QByteArray &bytes);
    // The next complete frame, if one has arrived. Nothing once the stream
    // is broken.
    std::optional<QString> next();
    // A length above maxBytes or a frame that is not UTF-8 was met; the
    // rest of the stream is ignored.
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace IntercomFrames

// The single-instance channel. The first instance of a user listens on a
// local socket (it is the server instance); a later one connects to it,
// hands over its request and asks whether to go on. The server instance
// reads and answers on a thread of its own, so a later launch is answered
// while this instance's own thread is busy; requests reach mergeInstance on
// the thread the channel lives in, in the order they came.
class TIntercom : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isServer READ isServer NOTIFY isServerChanged)

public:
    // Longest wait for the server instance's answer.
    static constexpr int continueTimeoutMs = 5000;
    // A connection of a later instance that sends nothing for this long is
    // closed by the server instance.
    static constexpr int peerIdleMs = 10000;
    // Environment variable naming the channel in place of the default name:
    // a file name inside the per-user runtime folder.
    static constexpr const char *nameVariable = "VORNE_INTERCOM_NAME";
    // The server instance's answer that ends a later instance.
    static constexpr const char *exitAnswer = "exit";

    explicit TIntercom(QCoreApplication *application, QObject *parent = nullptr);
    ~TIntercom() override;

    bool isServer() const { return m_isServer; }
    QString externalEditorKey() const { return m_externalEditorKey; }

    // Path of the channel's socket (its lock file is this path + ".lock"):
    // in $XDG_RUNTIME_DIR, else in a private folder of the user's own in the
    // temporary folder. Empty when no such folder can be had.
    static QString serverPath();

    // Delivers a message to the server instance; false when it could not.
    [[nodiscard]] bool send(const QString &message, int timeoutMs);
    // Blocks until the server instance answers, continueTimeoutMs at most;
    // true when this instance is to go on.
    [[nodiscard]] bool waitForContinue();
    Q_INVOKABLE void setExternalEditor(const QString &key);
    // Brings the application's windows to the front.
    Q_INVOKABLE void raiseToFront();

signals:
    void isServerChanged();
    void mergeInstance(const QString &message);

private:
    void claimChannel();
    // On the server thread.
    void acceptConnections();
    void stopServerThread();

    QCoreApplication *m_application = nullptr;
    QString m_path;
    QThread *m_serverThread = nullptr;
    QObject *m_serverContext = nullptr; // lives on m_serverThread
    QLocalServer *m_server = nullptr; // used on m_serverThread only
    QLocalSocket *m_socket = nullptr; // to the server instance, in a later one
    bool m_isServer = false;
    QString m_externalEditorKey;
};
