#pragma once

#include <QVariantMap>

namespace pixwork {

// The engine's model information: category -> model -> {"gui": {"parameters":
// {key: {"default": value}}}}, plus "Auto Param". Defaults are the values the
// filter controls assume when a key is absent.
QVariantMap buildModelParamInfo();

} // namespace pixwork
