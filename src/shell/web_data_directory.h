#pragma once
// Where a web view keeps its persistent data (cookies, local storage, caches)
// when it is given no directory of its own: the user's local data directory
// (XDG_DATA_HOME, else HOME/.local/share) joined with the application id.

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace shell {

std::string web_data_directory(std::string_view identifier);

// Creates the directory with any missing parents, private to the user (0700).
// One that existed before is made private too when the user owns it; one of
// another owner is used as it is. The error is a description naming the
// directory and the system's reason.
base::Expected<base::Ok, std::string> ensure_private_directory(const std::string& path);

// The shell's own small files in that directory (remembered answers and
// settings): read whole, or nothing when missing or unreadable; written whole
// or not at all (a temporary file renamed over the old one), private to the
// user (0600). The error is the system's description.
std::optional<std::string> read_private_file(const std::string& path);
base::Expected<base::Ok, std::string> write_private_file(const std::string& path,
                                                         std::string_view text);

}  // namespace shell
