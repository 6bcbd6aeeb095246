#pragma once

#include "ImageData.h"

#include <QString>

// Small JPEG thumbnails of the open images, kept in the application's cache
// folder under a name derived from the image's path, size and time of change,
// so that an edited file gets a new thumbnail.
namespace ThumbnailCache {

// Longest side of a thumbnail in pixels.
constexpr int Side = 320;

QString folder();
// Where the thumbnail of `sourcePath` lies (whether or not it exists yet).
QString pathFor(const QString &sourcePath);

// Writes a thumbnail of an image already in memory; returns its path, or an
// empty text when it could not be written.
[[nodiscard]] QString writeFromImage(const QString &sourcePath, const ImageData &image);
// Makes the thumbnail of a file (the camera's embedded preview for a raw
// file when it has one); returns its path, or empty on failure.
[[nodiscard]] QString writeFromFile(const QString &sourcePath);

} // namespace ThumbnailCache
