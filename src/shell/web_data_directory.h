#pragma once
// Where a web view keeps its persistent data (cookies, local storage, caches)
// when it is given no directory of its own: the user's local data directory
// (XDG_DATA_HOME, else HOME/.local/share) joined with the application id.

#include <string>
#include <string_view>

namespace shell {

std::string web_data_directory(std::string_view identifier);

}  // namespace shell
