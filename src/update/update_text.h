#pragma once
// The update service's own error texts, in the user's language. Texts that
// page code matches on (update_errors.h) stay as they are; these explain a
// refusal that the user can do something about.

#include <string>

namespace orvik::update {

// The translation of `msgid` from the product's catalogue, which the shell
// has bound (in UTF-8) before any command runs; else `msgid` itself. The
// update library sits beside the shell's GTK half, not on it, so it reads
// the catalogue directly rather than through shell::tr().
const char* tr(const char* msgid);

// An installer that starts itself cannot run from `directory`: its file
// system is mounted noexec.
std::string update_directory_noexec_error(const std::string& directory);

// A package is opened with xdg-open, which is not on the search path.
std::string package_opener_missing_error();

}  // namespace orvik::update
