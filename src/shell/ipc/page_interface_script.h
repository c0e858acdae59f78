#pragma once
// The page interface script (page_interface.js, with the request scheme
// written in when the build is configured), compiled into the program.

#include <string_view>

namespace shell {

std::string_view page_interface_source();

}  // namespace shell
