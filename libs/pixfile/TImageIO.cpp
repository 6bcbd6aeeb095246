#include "TImageIO.h"

#include "ImageData.h"
#include "QImageView.h"
#include "TImageReader.h"
#include "TImageWriter.h"
#include "TSelectionPreview.h"
#include "TThumbnailWriter.h"

#include <QtQml/qqml.h>

namespace TImageIO {

void registerTypes()
{
    qRegisterMetaType<ImageData>("ImageData");
    qmlRegisterType<TImageReader>("TImageIO", 1, 0, "TImageReader");
    qmlRegisterType<TImageWriter>("TImageIO", 1, 0, "TImageWriter");
    qmlRegisterType<TThumbnailWriter>("TImageIO", 1, 0, "TThumbnailWriter");
    qmlRegisterType<QImageView>("TImageIO", 1, 0, "QImageView");
    qmlRegisterType<TSelectionPreview>("TImageIO", 1, 0, "TSelectionPreview");
}

} // namespace TImageIO
