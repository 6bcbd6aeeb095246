#pragma once

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>


// Single-colour icons as plain images, so that a tinted icon is an ordinary
// texture (batched in the scene graph's atlas) instead of an offscreen layer
// with an effect over it.
//
//   image://icons/<resource path>?color=<aarrggbb>[&fit=keep|crop|ignore]
//
// The path names a file of the application's resources (":/<path>"), never
// a file on disk or on the network. The drawing is rendered at the requested
// size (an Image's sourceSize × device pixel ratio), else at its own size;
// "fit" is how a requested size of another shape is met, as an Image's fill
// mode does. Each pixel keeps its alpha and takes the colour, mixed with the
// drawing's own colour by the colour's alpha. The drawing read at a size is
// kept (up to 8 MB) for its other colours; the scene graph's pixmap cache
// keeps each (path, size, colour) once.
class IconTintProvider : public QQuickImageProvider
{
public:
    IconTintProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The image of `id` at `requestedSize`; a null image for an id that
    // names no resource, a drawing that cannot be read, or a bad colour.
    static QImage tintedIcon(const QString &id, const QSize &requestedSize);

    // The largest side rendered, whatever size is asked.
    static constexpr int MaxSide = 4096;
};

// The tinted icons' address in QML. Its first read in an engine gives that
// engine the provider, so every engine that shows an icon has it.
class IconTint : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "image://icons/"
    Q_PROPERTY(QString prefix READ prefix CONSTANT)

public:
    using QObject::QObject;

    QString prefix() const;

private:
    mutable bool m_registered = false;
};
