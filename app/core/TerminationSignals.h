#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a request to close the application's
// windows on the GUI thread, so a logout or Ctrl+C ends the run like a
// click on the close button: the closing sequence runs and the clean-exit
// marker is written. Without a window the event loop quits.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signal);

private:
    void handleSignal();
    QSocketNotifier *m_notifier = nullptr;
};
