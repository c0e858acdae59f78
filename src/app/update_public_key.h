#pragma once
// The release key installers must be signed with (ORVIK_UPDATE_PUBLIC_KEY),
// empty when the build has none. Like the panel address, each program defines
// it in a generated source of its own (update_public_key.cpp.in).

#include <string_view>

namespace orvik::app {

std::string_view update_public_key();

}  // namespace orvik::app
