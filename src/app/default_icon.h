#pragma once
// The icon of windows given none of their own: icons/32x32.png, decoded to
// 32 x 32 RGBA when the program is built (tools/png_to_rgba).

#include "shell/core/settings.h"

namespace orvik::app {

shell::Icon default_icon();

}  // namespace orvik::app
