#pragma once

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QSemaphore>
#include <QThread>

#include "ElapsedTime.h"

// Owns the current log file and the console streams and does the writing.
// Every slot takes the mutex for the whole write, so lines of different
// threads never interleave.
class TLoggerWorker : public QObject
{
    Q_OBJECT
public:
    TLoggerWorker(const QString &dir, bool flush, QObject *parent = nullptr);
    ~TLoggerWorker() override;

    // Absolute path of the first free log file name in the folder.
    QString generateFilename() const;
    QString currentLogFile() const;

public slots:
    void writeFile(const QString &msg);
    void writeConsoleOutput(const QString &msg);
    void writeConsoleError(const QString &msg);
    void sync();

private:
    mutable QMutex m_mutex;
    QDir m_dir;
    QString m_currentLogFile;
    QFile m_file;
    bool m_flush = true;
};

// The process-wide logger, installed as Qt's message handler. Each message
// becomes one line in the current log file and, above the console level,
// one line on the console.
class TLogger : public QObject
{
    Q_OBJECT
public:
    ~TLogger() override;

    // Replaces the current logger: prunes the folder, opens a new log file
    // and starts the writer thread.
    static void initialize(const QString &dir, int level, bool plain);
    // Keeps the 10 newest "*.vnlog" files of the folder.
    static void cleanLogs(const QString &dir);
    static QString currentLogFile();
    static void logHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static constexpr int maxLogFiles = 10;
    static constexpr int stopTimeoutMs = 5000;

    void log(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QString getLogPrefix(QtMsgType type, int threshold) const;
    QString getLogSuffix(const QMessageLogContext &context) const;
    ElapsedTime getLogDelta() const;

signals:
    void writeFile(const QString &msg);
    void writeConsoleOutput(const QString &msg);
    void writeConsoleError(const QString &msg);

private:
    TLogger(const QString &dir, int level, bool plain);

    // Home thread of the worker. Every write is a direct call under the
    // worker's mutex, so the thread runs no event loop and only waits until
    // the logger stops. (An event loop would warn on standard error when the
    // thread first runs after the application object is gone, as happens
    // to a short run on a busy machine.)
    class WorkerThread : public QThread
    {
    public:
        void stop() { m_stop.release(); }

    protected:
        void run() override { m_stop.acquire(); }

    private:
        QSemaphore m_stop;
    };

    bool m_plain = false;
    int m_level = 0;
    WorkerThread m_thread;
    TLoggerWorker *m_worker = nullptr;
};
