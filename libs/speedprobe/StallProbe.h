#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>

// A heartbeat on the thread it lives on (the GUI thread in the program):
// a timer ticks every `tickMs`, and the time between two ticks is how long
// the thread's event loop went without turning. A gap of `thresholdMs` or
// more is a stall: counted, remembered when it is the longest and logged as
// "[STALL] GUI thread held for <n> ms". A gap overstates the stall by at
// most one tick.
//
// Frames reported through frameDrawn() (from any thread) are logged once a
// second as "[FRAMES] <n> drawn", for the seconds that drew any.
//
// Off by default: the program starts one only when VORNE_STALL_PROBE names
// a threshold in milliseconds (the export benchmark reads its log lines).
class StallProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTickMs = 10;

    explicit StallProbe(int thresholdMs, int tickMs = defaultTickMs, QObject *parent = nullptr);
    ~StallProbe() override;

    // The threshold VORNE_STALL_PROBE asks for; 0 (no probe) when it is
    // unset, empty, not a whole number or not positive.
    static int thresholdFromEnvironment();

    void start();

    int thresholdMs() const { return m_thresholdMs; }
    // The longest gap seen since start(), stall or not.
    qint64 longestMs() const { return m_longestMs; }
    int stallCount() const { return m_stalls; }

    // One frame drawn; thread-safe (the render thread calls it).
    void frameDrawn() { m_frames.fetch_add(1, std::memory_order_relaxed); }

signals:
    void stalled(qint64 ms);

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickMs = 0;
    qint64 m_lastFrameReportMs = 0;
    std::atomic<int> m_frames {0};
    qint64 m_longestMs = 0;
    int m_stalls = 0;
    int m_thresholdMs;
};
