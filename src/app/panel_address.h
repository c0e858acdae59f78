#pragma once
// The panel address the build was configured with (ORVIK_PANEL_URL). Each
// program defines it in a generated source of its own (panel_address.cpp.in),
// so test builds with other addresses share everything else.

#include <string_view>

namespace orvik::app {

std::string_view panel_address();

}  // namespace orvik::app
