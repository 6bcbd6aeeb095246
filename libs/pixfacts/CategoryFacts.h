#pragma once

// The enhancement categories and what differs between them, one row each.
// Every other part of the program (engine, session controller, command-line
// mode, export names) reads its category facts from here; the engine adds
// how it makes each category's operation in a table of its own, row by row
// the same categories.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace pixfacts {

// Size limits of an upscale: the smallest and the largest scale a
// photographer may ask for, and the longest side the application opens,
// produces or writes.
inline constexpr double enhanceScaleMin = 0.2;
inline constexpr double enhanceScaleMax = 6.0;
inline constexpr int enhancePixelMax = 32000;

enum class Category {
    Raw,
    Denoise,
    Sharpen,
    ExposureAdjust,
    WhiteBalanceAdjust,
    FaceRecovery,
    TextRecovery,
    Enhance,
    Cloud,
    DustRemoval,
    VozidUdizi,
    Inpaint,
    GanRemoval,
};
inline constexpr int kCategoryCount = int(Category::GanRemoval) + 1;

// The selection a new filter of the category starts with.
enum class Selection {
    Unused,      // none applies: the filter works on the whole image or its own areas
    WholeImage,  // a subject selection of the whole image
    Subject,     // a subject selection of the session's default subject type
    Text,        // a selection of the text areas
    Brush,       // only brush strokes of its own, no subject
};

// Whether a filter of the category changes the output size.
enum class SizeChange {
    Never,
    Always,
    UpscaleModels,   // only with one of the row's upscale models
};

struct CategoryFacts
{
    Category id;
    QString name;              // internal name: filter settings, files, QML
    QString status;            // status word of its processing step
    Selection selection;
    SizeChange sizeChange;
    QStringList upscaleModels; // the models that change the size (UpscaleModels)
    int commandLineOrder;      // place in the command-line mode's processing order; -1: not there
    QString exportWord;        // its word in the file name of an export
    bool strokesStayWithImage; // brush strokes are not carried over to another image
};

// Every category, in the order of Category.
const std::array<CategoryFacts, kCategoryCount> &categoryTable();
const CategoryFacts &facts(Category category);
inline const QString &categoryName(Category category) { return facts(category).name; }

// The row of a category name (exact, case-sensitive); nullptr for any other text.
const CategoryFacts *findCategory(QStringView name);
// The row of the category a filter name is made of: the first category whose
// name the filter name contains ("Denoise2", "Inpaint"); nullptr for none.
const CategoryFacts *categoryOfFilterName(QStringView filterName);

// Status word of a category's step; unknown categories are "Enhancing".
QString statusWord(QStringView category);
// Whether a filter of the category with the model changes the output size.
bool changesSize(QStringView category, QStringView model);
// The categories the command-line mode runs, in its processing order.
QStringList commandLineOrder();

} // namespace pixfacts
