#pragma once

#include "ImageData.h"

#include <QVariantMap>

#include <functional>

// Correction of the optical faults of a photograph's lens (geometric
// distortion, transverse chromatic aberration and vignetting) from the lens
// database installed on the system. The camera and lens are looked up by the
// image's metadata: "EXIF:Make", "EXIF:Model", "EXIF:LensModel",
// "EXIF:FocalLength" and "EXIF:FNumber". The database is read once, on
// first use; every function here is thread-safe.
namespace LensCorrection {

// Whether the database knows the camera and the lens of an image with this
// metadata well enough to correct it. Needs the camera's make and model and
// the focal length (a fixed-focal lens' own when the metadata has none). The
// lens name may be missing only for a camera with one built-in lens. Without
// an aperture the vignetting is left alone; distortion and chromatic
// aberration are still corrected.
bool canCorrect(const QVariantMap &metadata);

struct Outcome {
    // The corrected image (same size, pixel format and attributes), or the
    // input unchanged when nothing was corrected.
    ImageData image;
    bool corrected = false;
    bool cancelled = false;
};

// Corrects `image` (8/16-bit or float, 1, 3 or 4 channels; alpha is moved
// with the pixels but not brightened) using its own metadata. Pixels of a
// linear raw decode are brightened linearly, others as gamma-encoded values.
// The result is scaled so that no empty border shows. `cancelled` is polled
// between tiles; when it returns true the work stops and the outcome says so.
Outcome correct(const ImageData &image, const std::function<bool()> &cancelled = {});

} // namespace LensCorrection
