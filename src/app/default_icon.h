#pragma once
// The icon of windows given none of their own: icons/32x32.png, decoded to
// pixels while building, from the program's resource bundle.

#include "shell/core/settings.h"

namespace orvik::app {

inline constexpr int kDefaultIconSide = 32;

shell::IconPixels default_icon();

}  // namespace orvik::app
