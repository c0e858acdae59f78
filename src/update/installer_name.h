#pragma once
// Turning the page's proposed installer name into a safe bare file name.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace orvik::update {

inline constexpr std::size_t kMaxInstallerNameLength = 128;

// The cleaned name (letter case kept): only [A-Za-z0-9._-], no directory part,
// no leading or trailing dots, 1 to 128 bytes, ending in an installer suffix
// regardless of case. The error is "bad installer name" or
// "unsupported installer kind".
base::Expected<std::string, std::string> clean_installer_name(std::string_view proposed);

}  // namespace orvik::update
