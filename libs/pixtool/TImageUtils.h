#pragma once

#include <QObject>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

// Formats, raw detection, export extensions and paths.
//
// Every function is static so that native code calls it without an
// instance; the same functions are invokable on the QML instance.
class TImageUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Confidence above which a detected face counts as certain.
    Q_PROPERTY(double highConfidenceThreshold READ highConfidenceThreshold CONSTANT)

public:
    explicit TImageUtils(QObject *parent = nullptr);

    static double highConfidenceThreshold() { return 0.8; }

    // Lower-case extensions of every image file the application opens
    // (the camera-raw ones included).
    Q_INVOKABLE static QStringList supportedFileFormats();
    // Lower-case extensions of the camera-raw formats.
    Q_INVOKABLE static QStringList rawFileFormats();
    // Whether the path (or file URL) names a camera-raw file: its extension
    // is one of rawFileFormats().
    Q_INVOKABLE static bool isRawFile(const QString &path);
    // Whether the extension is one the application opens.
    Q_INVOKABLE static bool isSupportedFile(const QString &path);

    // Extension of a file name, path or file URL, without the dot and in
    // lower case; empty when there is none.
    Q_INVOKABLE static QString getExtension(const QString &path);
    // File name with its extension.
    Q_INVOKABLE static QString getFilename(const QString &path);
    // The folder that holds the file.
    Q_INVOKABLE static QString getPath(const QString &path);

    // Pixel size of an image file as it is shown (the orientation stored in
    // the file applied), read from its header only; an invalid size when it
    // cannot tell.
    Q_INVOKABLE static QSize imageSize(const QString &path);

    Q_INVOKABLE static QString urlToString(const QUrl &url);
    Q_INVOKABLE static QUrl stringToUrl(const QString &path);

    // Output extension for an input extension and an export format value
    // ("preserve", "jpg", "jpeg", "png", "tif", "tiff", "heic", "webp", "dng").
    // A camera-raw input under "preserve" or "dng" gives "dng", or "tiff"
    // when lightingOrColor is true; any other input under "preserve" keeps
    // its own extension and under "dng" gives "tiff"; every other format
    // gives its own value.
    Q_INVOKABLE static QString getExportExtension(const QString &inputExtension, const QString &format,
                                                  bool lightingOrColor = false);
    // The path when no file exists there and it is not one of `taken`, else
    // the first such path with "-1", "-2"... added to the base name. `taken`
    // holds paths promised to other writes that may not exist yet.
    Q_INVOKABLE static QString adjustPathWhenOverwriting(const QString &path, const QStringList &taken = {});
    // Whether two paths or file URLs name the same file.
    Q_INVOKABLE static bool arePathsEqual(const QString &a, const QString &b);

    // Whether rectangle a contains rectangle b (a non-empty a only).
    Q_INVOKABLE static bool doesRectCoverRect(const QRectF &a, const QRectF &b);
    // Axis-aligned bounding rectangle of rect turned by rotation radians
    // (clockwise on screen) about its centre.
    Q_INVOKABLE static QRectF getBoundingRect(const QRectF &rect, double rotation);
    Q_INVOKABLE static bool isEmpty(const QRectF &rect);

    // A local path from a path or a "file:" URL text.
    static QString toLocalPath(const QString &pathOrUrl);
};
