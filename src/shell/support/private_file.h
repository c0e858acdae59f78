#pragma once
// The shell's own small private files and folders in the user's data
// directory (remembered answers and settings).

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace shell {

// Creates the directory with any missing parents, private to the user (0700).
// One that existed before is made private too when the user owns it; one of
// another owner is used as it is. The error is a description naming the
// directory and the system's reason.
base::Expected<base::Ok, std::string> ensure_private_directory(const std::string& path);

// Read whole, or nothing when missing or unreadable; written whole or not at
// all (a temporary file renamed over the old one), private to the user
// (0600). The error is the system's description.
std::optional<std::string> read_private_file(const std::string& path);
base::Expected<base::Ok, std::string> write_private_file(const std::string& path,
                                                         std::string_view text);

}  // namespace shell
