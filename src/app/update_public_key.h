#pragma once
// What installers must be signed with: the release keys
// (ORVIK_UPDATE_PUBLIC_KEY, empty when the build has none) and the build's
// release time. Like the panel address, each program defines them in a
// generated source of its own (update_public_key.cpp.in).

#include <cstdint>
#include <string_view>

namespace orvik::app {

// One minisign public key line, or two separated by a comma or blanks.
std::string_view update_public_key();

// Seconds since 1970: SOURCE_DATE_EPOCH when the configure step saw it, else
// the time of that step. Installers signed before it are refused.
std::int64_t update_release_time();

}  // namespace orvik::app
