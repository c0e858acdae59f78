#pragma once
// The one top-level window of the product.

#include <string_view>

#include "shell/window_options.h"

namespace orvik::app {

inline constexpr std::string_view kMainWindowLabel = "main";

// "مرورگر و جست" U+200C "وجوی وب": the zero-width non-joiner keeps the two
// halves of جستوجو apart without a space, as Persian spelling wants.
inline constexpr std::string_view kMainWindowTitle =
    "\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c\u0648\u062c\u0648\u06cc "
    "\u0648\u0628";

shell::WindowOptions main_window_options(shell::WindowPage page);

}  // namespace orvik::app
