#pragma once
// The update directory: "orvik-update" in the system temporary directory.
//
// The temporary directory is shared with every local user and the directory's
// name is predictable, so another user could create it first or plant a
// symbolic link under that name, and have us truncate one of the user's files
// or start a program that is not the downloaded installer. We therefore create
// it private (0700) and reuse an existing one only when it is a real directory
// that belongs to us; one of ours that others could write into is made 0700.

#include <string>

#include "base/expected.h"
#include "base/unique_fd.h"

namespace orvik::update {

// TMPDIR unchanged when set ("orvik-update" relative to the working directory
// when it is empty), "/tmp" otherwise, joined with "orvik-update".
std::string update_directory_path();

// `directory` joined with `name` by one "/" (none when `directory` is empty or
// already ends with one).
std::string join_path(const std::string& directory, const std::string& name);

// Creates the update directory (and missing parents) or reuses it after the
// checks above, and answers an open handle on it, so that what was checked is
// what is used. Errors: the system error text of a failed creation or open,
// "File exists (os error 17)" when a non-directory bears the name, or one of
// the "unsafe update directory" texts.
base::Expected<base::UniqueFd, std::string> open_update_directory(const std::string& path);

}  // namespace orvik::update
