#pragma once
// The desktop bridge page script, with the product domain written in at build time.

#include <string_view>

namespace orvik::bridge {

std::string_view desktop_bridge_script();

}  // namespace orvik::bridge
