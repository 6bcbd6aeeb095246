/*
 * Answers, for each category, which kind of work the pipeline does and whether a selection limits
 * it. The rows form a compile-time table indexed directly by the category's numeric value, so
 * their order carries meaning. A caller holding a name goes through the facts table to get the id,
 * then to the same rows.
 */
#include "CategoryEngine.h"

#include <array>

namespace pixwork {

namespace {

using pixfacts::Category;

constexpr std::array<CategoryEngine, pixfacts::kCategoryCount> kRows {{
    {Category::Raw, Handling::RawSource},
    {Category::Denoise, Handling::Tiles, &denoiseOp},
    {Category::Sharpen, Handling::Tiles, &sharpenOp},
    {Category::ExposureAdjust, Handling::Tiles, &exposureOp},
    {Category::WhiteBalanceAdjust, Handling::Tiles, &balanceOp},
    {Category::FaceRecovery, Handling::FaceAreas},
    {Category::TextRecovery, Handling::Tiles, &textOp},
    {Category::Enhance, Handling::Upscale},
    {Category::Cloud, Handling::Cloud},
    {Category::DustRemoval, Handling::Repair, nullptr, "dustRemoval"},
    {Category::VozidUdizi, Handling::Focus, nullptr, "SuperFocusDec"},
    {Category::Inpaint, Handling::Repair},
    {Category::GanRemoval, Handling::Repair},
}};

constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < kRows.size(); ++i) {
        // Initializers left out at the end give zeroed rows, whose category 0 differs from their
        // index, so a forgotten row fails the build too.
        if (kRows[i].category != Category(i))
            return false;
        if ((kRows[i].handling == Handling::Tiles) != (kRows[i].op != nullptr))
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "one engine row per category, in the categories' order; factories exactly for tile operations");

} // namespace

const CategoryEngine &engineRow(Category category)
{
    return kRows[size_t(category)];
}

bool appliesSelection(Category category)
{
    switch (category) {
    case Category::Denoise:
    case Category::Sharpen:
    case Category::ExposureAdjust:
    case Category::WhiteBalanceAdjust:
    case Category::TextRecovery:
    case Category::VozidUdizi:
        return true;
    // A category added later lands here without a compiler warning.
    default:
        return false;
    }
}

const CategoryEngine *findEngineRow(const QString &category)
{
    const pixfacts::CategoryFacts *facts = pixfacts::findCategory(category);
    // Points into the static table: valid for the whole run, not the caller's to free.
    return facts ? &kRows[size_t(facts->id)] : nullptr;
}

} // namespace pixwork
