#pragma once
// The page interface script (page_interface.js), compiled into the program,
// with the request scheme's address written in once, on first use.

#include <string_view>

namespace shell {

std::string_view page_interface_source();

}  // namespace shell
