#pragma once

// Registers the image file types with the QML engine: the module "TImageIO"
// (version 1.0) with TImageReader, TImageWriter, TThumbnailWriter and the
// items QImageView and TSelectionPreview.
namespace TImageIO {
void registerTypes();
}
