#pragma once
// The shell's own small private files and folders in the user's data
// directory (remembered answers and settings).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace shell {

// The largest private file: what the shell keeps in one is a few lines, and
// a file of any size would be read whole at start-up.
inline constexpr std::size_t kPrivateFileLimit = std::size_t{64} * 1024;

// Creates the directory with any missing parents, private to the user (0700).
// One that existed before is made private too when the user owns it; one of
// another owner is used as it is. The error is a description naming the
// directory and the system's reason.
base::Expected<base::Ok, std::string> ensure_private_directory(const std::string& path);

// Read whole, or nothing when missing. Only a regular file at `path` itself,
// of at most kPrivateFileLimit bytes, is read: a symbolic link, a FIFO, a
// device, a folder, a larger or unreadable file counts as missing, with one
// warning that names it; nothing at the path is quietly nothing.
std::optional<std::string> read_private_file(const std::string& path);

// Written whole or not at all, private to the user (0600): a temporary file
// renamed over whatever is at `path`, so a link planted there is replaced,
// not written through. Text larger than kPrivateFileLimit, which could not be
// read back, is refused. The error is a description.
base::Expected<base::Ok, std::string> write_private_file(const std::string& path,
                                                         std::string_view text);

}  // namespace shell
