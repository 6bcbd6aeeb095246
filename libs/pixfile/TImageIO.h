#pragma once

// The QML module "TImageIO" (version 1.0) holds TImageReader, TImageWriter,
// TThumbnailWriter and the items QImageView and TSelectionPreview; they
// declare themselves and register when the module is imported.
namespace TImageIO {
// Registers the image type that the module's signals and properties carry
// under its name "ImageData".
void registerTypes();
}
