#pragma once
// The icon of windows given none of their own: icons/32x32.png, as the PNG
// file's bytes from the program's resource bundle.

#include <string_view>

namespace orvik::app {

std::string_view default_icon();

}  // namespace orvik::app
