#pragma once

#include <QCursor>
#include <QList>
#include <QVariant>

#include <optional>
#include <QPoint>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

class QMimeData;
class QWindow;

// System information, temporary files and window helpers. The window whose
// geometry and pixel ratio it reports is the one it lives in (its parents'),
// else the application's first window.
class OSUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Device pixels per logical pixel of the window's screen.
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged)
    // This machine's id for usage events (a keyed hash, never the system's id).
    Q_PROPERTY(QString machineId READ machineId CONSTANT)

public:
    explicit OSUtils(QObject *parent = nullptr);

    // The folder of the application's temporary thumbnail files.
    static QString thumbnailTempDirectory();
    // Deletes every temporary thumbnail file of the application.
    static void clearThumbnailTempFiles();

    // The folder of the application's other temporary files (pasted images).
    static QString tempDirectory();
    // Deletes the application's temporary files (not the thumbnails, which
    // the session keeps).
    Q_INVOKABLE static void clearTempFiles();

    // Places the window at `rect` (its client area). An empty rectangle, or
    // one no screen shows enough of to grab it, gives a 1280 x 800 window
    // centred on the primary screen.
    Q_INVOKABLE void setGeometry(const QRect &rect);
    // The window's client area.
    Q_INVOKABLE QRect geometry() const;
    // Where setGeometry puts a window asked for `rect` with these screens
    // (available areas, the primary first).
    static QRect placedGeometry(const QRect &rect, const QList<QRect> &screens);
    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 800;

    // The image files the clipboard holds: local files among its URLs, or
    // its pixels written as "XQJD_Clipboard_<n>.png" in tempDirectory().
    Q_INVOKABLE QStringList clipboard() const;
    // The same for any clipboard content.
    static QStringList imagePaths(const QMimeData *data);

    Q_INVOKABLE static bool fileExists(const QString &path);

    // The graphics devices by name, in the kernel's order.
    Q_INVOKABLE static QStringList gpuList();
    // The largest memory of a graphics device, GB: the most that an OpenCL
    // device or a driver's own count reports; 0 without either.
    Q_INVOKABLE static double maxGpuVram();
    // Whether this is Windows on an Arm processor: never on this platform.
    Q_INVOKABLE static bool isArmWin() { return false; }
    Q_INVOKABLE static QString cpuName();
    // The machine's memory, GB.
    Q_INVOKABLE static double getCpuMemory();
    // The system's version ("12" on Debian 12).
    Q_INVOKABLE static QString operatingSystemVersion();
    // Whether the processor is Apple's own: never on this platform.
    Q_INVOKABLE static bool isAppleProcessor() { return false; }
    // The processing devices' display names in the order of the device ids
    // from -2: "Auto", "CPU", each graphics device the engine can run on, and
    // "All GPUs" (the id equal to the number of devices) when there is any.
    // The engine runs on the processor alone, so no graphics device is listed.
    Q_INVOKABLE static QStringList getAIProcessors();
    static QStringList aiProcessors(const QStringList &gpus);
    // Shows the file selected in the desktop's file manager (the
    // org.freedesktop.FileManager1 service on the session bus). A missing
    // file emits fileMissing, a failing or absent service showFileError.
    Q_INVOKABLE void showFileInGraphicalShell(const QString &path);
    // Opens a folder (or the folder of a file) in the desktop's file manager;
    // false when it does not exist or nothing opened it.
    Q_INVOKABLE static bool openFolder(const QString &path);
    // Makes a folder (a path or a "file:" URL text) with the folders above
    // it; true when it is a folder afterwards.
    Q_INVOKABLE static bool makeFolder(const QString &path);
    // The Qt keyboard-modifier bits held now.
    Q_INVOKABLE static int keyboardModifiers();
    // The pointer's position on the screen, in logical pixels.
    Q_INVOKABLE static QPoint mousePosition();
    // Restores the normal mouse cursor: drops every cursor the application
    // put over its windows, so that no tool's cursor outlives the tool.
    Q_INVOKABLE static void clearCursor();
    // Puts `cursor` over the application's windows until it is changed or
    // cleared, wherever the pointer goes (also outside the item during a
    // drag): a "qrc:" image URL, shown with its hotspot at the centre, or a
    // Qt.CursorShape. Anything else is refused with a warning.
    Q_INVOKABLE static void setCursor(const QVariant &cursor);
    // Replaces the cursor that setCursor put there (sets it when none is).
    Q_INVOKABLE static void changeCursor(const QVariant &cursor);
    // The cursor `cursor` names as above; nullopt when it names none.
    static std::optional<QCursor> cursorFor(const QVariant &cursor);
    // Writes the system's description to the log.
    Q_INVOKABLE void logSystemInfo() const;
    // Asks the window manager to draw the user's attention to the window
    // (until the window is activated); nothing without a window.
    Q_INVOKABLE void alert() const;

    double devicePixelRatio() const;
    QString machineId() const;

signals:
    void devicePixelRatioChanged();
    void fileMissing(const QString &path);
    void showFileError(const QString &path);

private:
    QWindow *window() const;
    mutable QPointer<QWindow> m_watched;
};
