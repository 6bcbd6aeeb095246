#pragma once

// The engine's part of the category table: how the pipeline makes each
// category's work. One row per category, in the order of the categories.

#include "CategoryFacts.h"
#include "Ops.h"

namespace pixwork {

enum class Handling {
    RawSource,    // the RAW conversion becomes the source before any filter runs
    Tiles,        // a tile operation from the row's factory, chained with its neighbours
    Upscale,      // the size-changing resample
    FaceAreas,    // face recovery on the areas of the faces
    Cloud,        // a cloud render, simulated: the local render behind the cloud's states and store
    Focus,        // Vozid Udizi: refocused over the whole working copy
    Repair,       // holes filled at input scale over the whole image (Remove, healing, dust)
    PassThrough,  // not available yet: the image passes through unchanged
};

struct CategoryEngine
{
    pixfacts::Category category;
    Handling handling;
    OpFactory op = nullptr;              // Tiles
    const char *initStep = nullptr;      // PassThrough, Repair, Focus: suffix of its "Initializing" step, if any
    const char *unavailable = nullptr;   // PassThrough: its own log text, if any
};

const CategoryEngine &engineRow(pixfacts::Category category);
// Whether filters of the category work on their selection (subject, sky,
// strokes) rather than on the whole image.
bool appliesSelection(pixfacts::Category category);
// The row of a category name; nullptr for an unknown category.
const CategoryEngine *findEngineRow(const QString &category);

} // namespace pixwork
